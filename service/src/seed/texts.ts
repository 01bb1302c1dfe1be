import type { Business, State, TextLine, TextMessage } from "../state/types.js";
import { DEMO, HARBOR, LAKESIDE } from "./accounts.js";
import { DAY, HOUR, type Seed, type SeedContext } from "./context.js";
import { customer } from "./customers.js";
import { seedPicture } from "./pictures.js";

interface Msg {
  ago: number;
  dir: "in" | "out";
  body: string;
  /** the sender among the participants, for group threads (index into `who`) */
  from?: number;
  status?: TextMessage["status"];
  error?: string;
  picture?: { key: string; name: string };
}

interface ThreadRow {
  line: string;
  who: number[];
  read: boolean;
  messages: Msg[];
}

const LINES: Record<string, Omit<TextLine, "access">[]> = {
  [HARBOR]: [
    { id: "ln-front", e164: "+12395550100", label: "Front desk", ownerUserId: null },
    { id: "ln-billing", e164: "+12395550105", label: "Billing", ownerUserId: null },
    // the owner's own direct line, so "My numbers" and "Assigned shared" both have something
    { id: "ln-olivia", e164: "+12395550101", label: "Olivia's line", ownerUserId: DEMO.owner.id },
  ],
  [LAKESIDE]: [{ id: "ln-dispatch", e164: "+13125550100", label: "Dispatch", ownerUserId: null }],
};

const THREADS: Record<string, ThreadRow[]> = {
  [HARBOR]: [
    {
      line: "ln-front",
      who: [0],
      read: false,
      messages: [
        { ago: 3 * DAY, dir: "in", body: "Hi, is Thursday at 10 still ok for my cleaning?" },
        { ago: 3 * DAY - 5, dir: "out", body: "Yes, see you Thursday at 10!", status: "delivered" },
        { ago: 8, dir: "in", body: "Can I move my cleaning to Thursday afternoon instead?" },
      ],
    },
    {
      line: "ln-front",
      who: [5],
      read: false,
      messages: [
        {
          ago: 35,
          dir: "in",
          body: "Is this swelling normal after yesterday's filling?",
          picture: { key: "pic-harbour", name: "IMG_2231.png" },
        },
      ],
    },
    {
      line: "ln-front",
      who: [1, 4],
      read: true,
      messages: [
        {
          ago: 2 * HOUR,
          dir: "out",
          body: "Reminder: your appointments are tomorrow at 9:00 and 9:30.",
          status: "delivered",
        },
        { ago: 2 * HOUR - 4, dir: "in", from: 1, body: "Thanks, we'll be there." },
        { ago: 2 * HOUR - 2, dir: "out", body: "Great, see you both tomorrow.", status: "delivered" },
      ],
    },
    {
      line: "ln-front",
      who: [8],
      read: true,
      messages: [
        {
          ago: 65,
          dir: "out",
          body: "Your crown is ready. You can pick it up any weekday.",
          status: "failed",
          error: "The carrier refused the message: this number can't receive texts.",
        },
      ],
    },
    {
      line: "ln-front",
      who: [3],
      read: true,
      messages: [
        { ago: DAY + 40, dir: "in", body: "Thanks for fitting me in today." },
        { ago: DAY + 35, dir: "out", body: "You're welcome, feel better!", status: "delivered" },
      ],
    },
    {
      line: "ln-olivia",
      who: [1],
      read: true,
      messages: [
        {
          ago: 5 * HOUR,
          dir: "in",
          body: "Is the estimate you sent final, or can we talk about the second page?",
        },
        {
          ago: 5 * HOUR - 20,
          dir: "out",
          body: "Happy to talk it through. I'll call you this afternoon.",
          status: "delivered",
        },
      ],
    },
    {
      line: "ln-billing",
      who: [7],
      read: false,
      messages: [
        { ago: 4 * HOUR, dir: "in", body: "Can I pay the rest of my balance by card over the phone?" },
      ],
    },
    {
      line: "ln-billing",
      who: [9],
      read: true,
      messages: [
        {
          ago: 2 * DAY,
          dir: "in",
          body: "Invoice for last month attached.",
          picture: { key: "pic-receipt", name: "invoice.png" },
        },
        { ago: 2 * DAY - 30, dir: "out", body: "Got it, thank you.", status: "sent" },
      ],
    },
  ],
  [LAKESIDE]: [
    {
      line: "ln-dispatch",
      who: [0],
      read: false,
      messages: [
        {
          ago: DAY,
          dir: "out",
          body: "Rosa will be with you tomorrow between 1 and 3.",
          status: "delivered",
        },
        { ago: 30, dir: "in", body: "Is Rosa still coming today?" },
      ],
    },
    {
      line: "ln-dispatch",
      who: [1],
      read: true,
      messages: [
        {
          ago: 3 * HOUR,
          dir: "in",
          body: "Leak in unit 4, see photo.",
          picture: { key: "pic-leak", name: "unit4.png" },
        },
        { ago: 3 * HOUR - 10, dir: "out", body: "Mike is on his way.", status: "delivered" },
      ],
    },
    {
      line: "ln-dispatch",
      who: [2],
      read: true,
      messages: [
        {
          ago: 5 * HOUR,
          dir: "out",
          body: "Your water heater quote is ready.",
          status: "failed",
          error: "The message could not be delivered.",
        },
      ],
    },
  ],
};

function access(state: State, biz: Business, line: Omit<TextLine, "access">): TextLine {
  const members = state.memberships.filter((m) => m.tenantId === biz.tenant.id);
  return {
    ...line,
    access: members.flatMap((m) => {
      if (!m.grants.includes("messages.view")) return [];
      const admin = m.role === "owner" || m.role === "admin";
      // the agent works the front desk only
      if (!admin && (line.id === "ln-billing" || line.ownerUserId !== null)) return [];
      return [{ userId: m.userId, view: true, send: true, manage: admin, explicit: !admin }];
    }),
  };
}

function seedThreads(state: State, biz: Business, ctx: SeedContext): void {
  const tenant = biz.tenant.id;
  biz.textLines = LINES[tenant].map((line) => access(state, biz, line));
  for (const row of THREADS[tenant]) {
    const line = biz.textLines.find((l) => l.id === row.line);
    if (!line) continue;
    const numbers = row.who.map((i) => customer(tenant, i).number);
    const key = ctx.id("tt");
    let lastAt = 0;
    for (const m of row.messages) {
      const at = ctx.now - m.ago * 60_000;
      lastAt = Math.max(lastAt, at);
      const id = ctx.id("tm");
      const status = m.dir === "in" ? "received" : (m.status ?? "delivered");
      biz.textMessages.push({
        id,
        threadKey: key,
        direction: m.dir,
        body: m.body,
        status,
        occurredAt: new Date(at).toISOString(),
        media: m.picture
          ? [seedPicture(state, `up-${id}`, m.picture.key, m.picture.name, DEMO.owner.id, at)]
          : [],
        recipients: m.dir === "out" ? numbers.map((e164) => ({ e164, status })) : [],
        error: m.error ?? null,
        fromNumber: m.dir === "in" ? numbers[m.from ?? 0] : line.e164,
        sentByUserId: m.dir === "out" ? DEMO.owner.id : null,
        deleted: false,
      });
    }
    const readAt: Record<string, number> = {};
    for (const a of line.access) readAt[a.userId] = row.read ? lastAt : lastAt - 60 * 60_000 * 24 * 30;
    biz.textThreads.push({ key, lineId: line.id, participants: [...numbers].sort(), readAt });
  }
}

export const seedTexts: Seed = (state, ctx) => {
  for (const tenant of [HARBOR, LAKESIDE]) {
    const biz = state.businesses.get(tenant);
    if (biz) seedThreads(state, biz, ctx);
  }
};
