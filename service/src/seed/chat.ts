import { makePdf } from "../media/pdf.js";
import type { Business, ChatThread, State } from "../state/types.js";
import { DEMO, HARBOR, LAKESIDE } from "./accounts.js";
import { DAY, HOUR, type Seed, type SeedContext } from "./context.js";
import { seedPicture } from "./pictures.js";

interface Msg {
  ago: number;
  by: string;
  body: string;
  picture?: { key: string; name: string };
  reactions?: { emoji: string; by: string[] }[];
  edited?: boolean;
  /** a document sent along, as a real PDF */
  pdf?: { name: string; lines: string[] };
  /** the earlier message (by position in the thread) this one answers */
  replyTo?: number;
}

interface ThreadRow {
  kind: ChatThread["kind"];
  name: string | null;
  members: string[];
  teamId?: string;
  /** people who have read everything; the rest have read nothing */
  readBy: string[];
  messages: Msg[];
}

const THREADS: Record<string, ThreadRow[]> = {
  [HARBOR]: [
    {
      kind: "direct",
      name: null,
      members: ["p-olivia", "p-sam"],
      readBy: ["p-sam"],
      messages: [
        { ago: DAY, by: "p-olivia", body: "Thanks for staying late yesterday." },
        { ago: DAY - 3, by: "p-sam", body: "No problem!" },
        { ago: 10, by: "p-sam", body: "Can you cover the phones at 2 while I take lunch?" },
      ],
    },
    {
      kind: "team",
      name: "Front desk",
      members: ["p-olivia", "p-sam", "p-casey"],
      teamId: "t-front",
      readBy: ["p-casey"],
      messages: [
        {
          ago: 3 * HOUR,
          by: "p-olivia",
          body: "Morning all. Dr. Lee is running 15 minutes behind.",
          reactions: [{ emoji: "👍", by: ["p-sam", "p-casey"] }],
        },
        {
          ago: 20,
          by: "p-casey",
          body: "The insurance portal is down again. I'll retry the claims after lunch.",
          edited: true,
        },
      ],
    },
    {
      kind: "direct",
      name: null,
      members: ["p-olivia", "p-priya"],
      readBy: ["p-olivia", "p-priya"],
      messages: [
        { ago: DAY + 2 * HOUR, by: "p-priya", body: "Running 10 minutes late, sorry." },
        { ago: DAY + 2 * HOUR - 1, by: "p-olivia", body: "No problem, I'll let your 9:00 know." },
      ],
    },
    {
      kind: "group",
      name: "New door sign",
      members: ["p-olivia", "p-jordan", "p-casey", "p-priya"],
      readBy: ["p-olivia", "p-jordan", "p-casey", "p-priya"],
      messages: [
        {
          ago: 2 * DAY,
          by: "p-jordan",
          body: "Draft of the new sign for the door:",
          picture: { key: "pic-harbour", name: "door-sign.png" },
        },
        {
          ago: 2 * DAY - 20,
          by: "p-priya",
          body: "Love it.",
          reactions: [{ emoji: "❤️", by: ["p-jordan"] }],
        },
        {
          ago: 2 * DAY - 45,
          by: "p-casey",
          body: "Here is the sign shop's quote.",
          pdf: {
            name: "sign-quote.pdf",
            lines: ["Harbor Signs & Print", "", "Door sign, brushed aluminium, 24 x 8 in.", "Total: $185.00"],
          },
          replyTo: 0,
        },
      ],
    },
  ],
  [LAKESIDE]: [
    {
      kind: "direct",
      name: null,
      members: ["p-taylor", "p-rosa"],
      readBy: ["p-rosa"],
      messages: [{ ago: 5, by: "p-rosa", body: "Ann's boiler part arrived. I can go this afternoon." }],
    },
    {
      kind: "team",
      name: "Dispatch",
      members: ["p-taylor", "p-rosa", "p-olivia-lk"],
      teamId: "t-dispatch",
      readBy: ["p-taylor"],
      messages: [
        { ago: 6 * HOUR, by: "p-taylor", body: "Van 2 is in for service until Thursday." },
        { ago: 45, by: "p-rosa", body: "Heading to Brookside after lunch." },
      ],
    },
  ],
};

function seedThreads(state: State, biz: Business, ctx: SeedContext): void {
  for (const row of THREADS[biz.tenant.id]) {
    const id = ctx.id("ch");
    const first = Math.max(...row.messages.map((m) => m.ago));
    let lastAt = 0;
    const ids: string[] = [];
    for (const m of row.messages) {
      const at = ctx.now - m.ago * 60_000;
      lastAt = Math.max(lastAt, at);
      const messageId = ctx.id("cm");
      const media = m.picture
        ? [seedPicture(state, `up-${messageId}`, m.picture.key, m.picture.name, DEMO.owner.id, at)].map(
            (p) => ({
              uploadId: p.file,
              name: p.name,
              type: p.type,
              size: p.size,
            }),
          )
        : [];
      if (m.pdf) {
        const pdf = makePdf([{ heading: m.pdf.lines[0], lines: m.pdf.lines.slice(1) }], m.pdf.name);
        const uploadId = `up-${messageId}`;
        state.uploads.set(uploadId, {
          id: uploadId,
          ownerUserId: DEMO.owner.id,
          name: m.pdf.name,
          type: "application/pdf",
          size: pdf.length,
          bytes: pdf,
          createdAt: at,
        });
        media.push({ uploadId, name: m.pdf.name, type: "application/pdf", size: pdf.length });
      }
      ids.push(messageId);
      biz.chatMessages.push({
        id: messageId,
        threadId: id,
        authorId: m.by,
        body: m.body,
        at: new Date(at).toISOString(),
        media,
        replyToId: m.replyTo === undefined ? null : (ids[m.replyTo] ?? null),
        reactions: (m.reactions ?? []).map((r) => ({ emoji: r.emoji, personIds: r.by })),
        editedAt: m.edited ? new Date(at + 60_000).toISOString() : null,
        deleted: false,
      });
    }
    const readAt: Record<string, number> = {};
    for (const p of row.members) readAt[p] = row.readBy.includes(p) ? lastAt : 0;
    biz.chatThreads.push({
      id,
      kind: row.kind,
      name: row.name,
      memberIds: row.members,
      teamId: row.teamId ?? null,
      createdAt: ctx.ago(first + 60),
      readAt,
    });
  }
}

export const seedChat: Seed = (state, ctx) => {
  for (const tenant of [HARBOR, LAKESIDE]) {
    const biz = state.businesses.get(tenant);
    if (biz) seedThreads(state, biz, ctx);
  }
};
