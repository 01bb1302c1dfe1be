import { buildCall, type CallSpec } from "../model/calls.js";
import type { State } from "../state/types.js";
import { HARBOR, LAKESIDE } from "./accounts.js";
import { DAY, HOUR, type Seed, type SeedContext } from "./context.js";
import { customer } from "./customers.js";

const positive = { label: "Positive", tone: "ok" };
const negative = { label: "Negative", tone: "err" };
const neutral = { label: "Neutral", tone: "info" };

type Row = Omit<CallSpec, "id" | "startedAt" | "number" | "name"> & { ago: number; who?: number };

function rows(tenant: string): Row[] {
  if (tenant === HARBOR) {
    return [
      {
        ago: 25,
        kind: "answered",
        who: 0,
        personId: "p-sam",
        duration: 184,
        recording: { mediaKey: "rec-medium", seconds: 14 },
        summary: {
          text: "Maria asked to book a cleaning. She took Tuesday at ten and asked for a reminder text the day before.",
          actionItems: ["Send a reminder text on Monday"],
          language: "en",
        },
        sentiment: positive,
        sentimentCurve: [0.1, 0.2, 0.4, 0.3, 0.6, 0.7],
        transcript:
          "Thank you for calling. How can I help? I'd like to book a cleaning. Sure, we have Tuesday at ten or Wednesday at two. Tuesday at ten works.",
      },
      { ago: 40, kind: "missed", who: 5, duration: 25 },
      {
        ago: 70,
        kind: "ai",
        who: 3,
        duration: 132,
        aiFields: [
          { label: "Reason for calling", value: "Tooth pain, lower left" },
          { label: "Preferred time", value: "Tomorrow morning" },
          { label: "Existing patient", value: "Yes" },
        ],
        summary: {
          text: "James has pain in a lower left tooth and wants to be seen tomorrow morning.",
          actionItems: ["Call James back to book an emergency slot"],
          language: "en",
        },
        sentiment: neutral,
      },
      {
        ago: 95,
        kind: "outgoing",
        who: 1,
        personId: "p-sam",
        duration: 95,
        recording: { mediaKey: "rec-short", seconds: 6 },
        sentiment: positive,
      },
      { ago: 2 * HOUR, kind: "internal", personId: "p-olivia", otherPersonId: "p-priya", duration: 45 },
      { ago: 3 * HOUR, kind: "forwarded", who: 4, personId: "p-priya", duration: 210 },
      { ago: 5 * HOUR, kind: "missed", who: 6, duration: 18 },
      { ago: 6 * HOUR, kind: "ai_sent", who: 7, duration: 40 },
      {
        ago: DAY + 30,
        kind: "answered",
        who: 2,
        personId: "p-casey",
        duration: 342,
        recording: { mediaKey: "rec-long", seconds: 28 },
        summary: {
          text: "Northside Insurance needs the treatment notes and the signed consent form before they process the claim.",
          actionItems: ["Fax the treatment notes to Northside", "Ask the patient to sign the consent form"],
          language: "en",
        },
        sentiment: negative,
        sentimentCurve: [0, -0.2, -0.5, -0.4, -0.1, 0.2],
        flag: { at: "", note: "Insurer is waiting on paperwork: check with billing." },
      },
      {
        ago: DAY + 2 * HOUR,
        kind: "answered",
        who: 8,
        personId: "p-sam",
        duration: 75,
        recordingAbsence: {
          title: "Not recorded",
          detail: "Recording was switched off for this number when the call came in.",
        },
      },
      { ago: 2 * DAY, kind: "outgoing_no_answer", who: 0, personId: "p-olivia", duration: 30 },
      { ago: 3 * DAY, kind: "unverified", who: 5, duration: 12 },
      {
        ago: 4 * DAY,
        kind: "answered",
        who: 3,
        personId: "p-sam",
        duration: 120,
        recording: { mediaKey: "rec-short", seconds: 6 },
      },
      { ago: 8 * DAY, kind: "outgoing", who: 9, personId: "p-sam", duration: 64 },
      {
        ago: 10 * DAY,
        kind: "answered",
        who: 1,
        personId: "p-olivia",
        duration: 256,
        recording: { mediaKey: "rec-medium", seconds: 14 },
        writeupStatus: "failed",
      },
      { ago: 20 * DAY, kind: "legacy", who: 7, personId: "p-casey", duration: 90 },
      { ago: 40 * DAY, kind: "missed", who: 8, duration: 20 },
      { ago: 45 * DAY, kind: "answered", who: 0, personId: "p-jordan", duration: 150, sentiment: positive },
    ];
  }
  return [
    { ago: 20, kind: "missed", who: 3, duration: 22 },
    {
      ago: 90,
      kind: "answered",
      who: 0,
      personId: "p-taylor",
      duration: 160,
      recording: { mediaKey: "rec-short", seconds: 6 },
      summary: {
        text: "Ann's boiler is making a banging noise. Rosa is booked for tomorrow afternoon.",
        actionItems: ["Confirm Rosa's visit by text"],
        language: "en",
      },
      sentiment: neutral,
    },
    { ago: 4 * HOUR, kind: "outgoing", who: 2, personId: "p-mike", duration: 80 },
    { ago: 5 * HOUR, kind: "internal", personId: "p-taylor", otherPersonId: "p-rosa", duration: 35 },
    { ago: DAY + HOUR, kind: "forwarded", who: 4, personId: "p-mike", duration: 190 },
    {
      ago: 2 * DAY,
      kind: "answered",
      who: 1,
      personId: "p-olivia-lk",
      duration: 410,
      recording: { mediaKey: "rec-long", seconds: 28 },
      sentiment: negative,
    },
    { ago: 6 * DAY, kind: "missed", who: 5, duration: 15 },
    { ago: 25 * DAY, kind: "legacy", who: 2, personId: "p-taylor", duration: 70 },
  ];
}

export function seedCallRows(state: State, ctx: SeedContext, tenant: string, list: Row[]): void {
  const biz = state.businesses.get(tenant);
  if (!biz) return;
  for (const row of list) {
    const { ago, who, ...spec } = row;
    const person = who === undefined ? undefined : customer(tenant, who);
    const startedAt = ctx.ago(ago);
    const call = buildCall(biz, {
      ...spec,
      id: ctx.id("c"),
      startedAt,
      number: person?.number,
      name: person?.name || null,
      flag: spec.flag ? { at: ctx.ago(ago - 10), note: spec.flag.note } : undefined,
    });
    biz.calls.push(call);
  }
}

export const seedCalls: Seed = (state, ctx) => {
  for (const tenant of [HARBOR, LAKESIDE]) seedCallRows(state, ctx, tenant, rows(tenant));
};
