import { buildCall } from "../model/calls.js";
import type { Voicemail } from "../state/types.js";
import { HARBOR, LAKESIDE } from "./accounts.js";
import { DAY, HOUR, type Seed } from "./context.js";
import { customer } from "./customers.js";

interface Row {
  ago: number;
  who: number;
  personId: string;
  heard: boolean;
  clip: string | null;
  seconds: number;
  transcript?: string;
  status: Voicemail["transcriptStatus"];
}

const ROWS: Record<string, Row[]> = {
  [HARBOR]: [
    {
      ago: 15,
      who: 0,
      personId: "p-sam",
      heard: false,
      clip: "vm-short",
      seconds: 5,
      status: "ok",
      transcript: "Hi, it's Maria. Can you call me back about Thursday? Thanks.",
    },
    {
      ago: 2 * HOUR + 10,
      who: 1,
      personId: "p-olivia",
      heard: false,
      clip: "vm-medium",
      seconds: 11,
      status: "ok",
      transcript:
        "Hello, this is Daniel Price calling about the estimate you sent last week. I have a couple of questions about the second page.",
    },
    {
      ago: DAY + 3 * HOUR,
      who: 2,
      personId: "p-casey",
      heard: true,
      clip: "vm-long",
      seconds: 26,
      status: "ok",
      transcript:
        "Good morning, this is Helen from Northside Insurance. We need a copy of the treatment notes and the signed consent form before we can process the claim.",
    },
    { ago: 3 * DAY, who: 6, personId: "p-sam", heard: true, clip: null, seconds: 3, status: "off" },
    {
      ago: 5 * DAY,
      who: 7,
      personId: "p-olivia",
      heard: false,
      clip: "vm-short",
      seconds: 5,
      status: "empty",
    },
    {
      ago: 9 * DAY,
      who: 3,
      personId: "p-priya",
      heard: true,
      clip: "vm-medium",
      seconds: 11,
      status: "failed",
    },
  ],
  [LAKESIDE]: [
    {
      ago: 50,
      who: 0,
      personId: "p-taylor",
      heard: false,
      clip: "vm-medium",
      seconds: 11,
      status: "ok",
      transcript:
        "Hi, this is Ann Whitfield. The boiler is making that banging noise again. Please call me back.",
    },
    {
      ago: DAY + 2 * HOUR,
      who: 3,
      personId: "p-olivia-lk",
      heard: false,
      clip: "vm-short",
      seconds: 5,
      status: "off",
    },
    {
      ago: 4 * DAY,
      who: 1,
      personId: "p-mike",
      heard: true,
      clip: "vm-long",
      seconds: 26,
      status: "ok",
      transcript:
        "This is the office at Brookside Apartments about the leak in unit four. The tenant will be home after three.",
    },
  ],
};

/** Each voicemail comes with the call that left it. */
export const seedVoicemails: Seed = (state, ctx) => {
  for (const [tenant, rows] of Object.entries(ROWS)) {
    const biz = state.businesses.get(tenant);
    if (!biz) continue;
    for (const row of rows) {
      const caller = customer(tenant, row.who);
      const call = buildCall(biz, {
        id: ctx.id("c"),
        kind: "voicemail",
        startedAt: ctx.ago(row.ago),
        number: caller.number,
        name: caller.name || null,
        personId: row.personId,
        duration: row.seconds + 25,
      });
      biz.calls.push(call);
      const mailbox = biz.people.find((p) => p.id === row.personId);
      biz.voicemails.push({
        id: ctx.id("vm"),
        callId: call.id,
        callerName: caller.name || null,
        callerNumber: caller.number,
        personId: row.personId,
        mailbox: mailbox?.extension ?? "",
        occurredAt: call.startedAt,
        durationSecs: row.seconds,
        heard: row.heard,
        mediaKey: row.clip,
        transcript: row.transcript ?? null,
        transcriptStatus: row.status,
      });
    }
  }
};
