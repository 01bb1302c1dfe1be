import { personById } from "../state/store.js";
import type { Business, CallClassification, CallRecord, RouteStop } from "../state/types.js";
import { displayNumber } from "./numbers.js";

/** The kinds of call the call screens tell apart, each with the words the service decides. */
export type CallKind =
  | "answered"
  | "missed"
  | "voicemail"
  | "forwarded"
  | "internal"
  | "outgoing"
  | "outgoing_no_answer"
  | "ai"
  | "ai_sent"
  | "legacy"
  | "unverified";

const base: CallClassification = {
  direction_label: "Incoming",
  outcome_label: "Answered",
  outcome_tone: "ok",
  note: null,
  arrow: "in",
  human_answer: "answered",
  voicemail: null,
  received: true,
  evidence: null,
  conversation_seconds: null,
};

export const CLASSIFICATIONS: Record<CallKind, Partial<CallClassification>> = {
  answered: {},
  missed: { outcome_label: "Missed", outcome_tone: "err", human_answer: "unanswered" },
  voicemail: {
    outcome_label: "Left a message",
    outcome_tone: "warn",
    human_answer: "unanswered",
    voicemail: "message_left",
  },
  forwarded: {
    direction_label: "Forwarded",
    outcome_label: "Forwarded",
    outcome_tone: "info",
    arrow: "forwarded",
  },
  internal: { direction_label: "Internal", arrow: "internal", received: false },
  outgoing: { direction_label: "Outgoing", outcome_label: "Connected", arrow: "out", received: false },
  outgoing_no_answer: {
    direction_label: "Outgoing",
    outcome_label: "No answer",
    outcome_tone: "warn",
    arrow: "out",
    human_answer: "not_applicable",
    received: false,
  },
  ai: { outcome_label: "Handled by AI", outcome_tone: "ai", human_answer: "ai" },
  ai_sent: { outcome_label: "Missed", outcome_tone: "err", human_answer: "unanswered" },
  legacy: {
    direction_label: "Older record",
    outcome_label: "Details limited",
    outcome_tone: "info",
    note: "Call details are limited for this older record.",
    arrow: "unknown",
    human_answer: "unknown",
    evidence: "legacy_unclassified",
  },
  unverified: {
    direction_label: "Direction not verified",
    outcome_label: "Not determined",
    outcome_tone: "info",
    note: "Which way this call went is not verified yet, so it is not counted as incoming or internal.",
    arrow: "unknown",
    human_answer: "unknown",
    received: false,
  },
};

export interface CallSpec {
  id: string;
  kind: CallKind;
  startedAt: string;
  /** the outside party; internal calls use `otherPersonId` instead */
  number?: string;
  name?: string | null;
  /** the person who answered, placed or took part in the call */
  personId?: string;
  otherPersonId?: string;
  duration?: number | null;
  talked?: number | null;
  recording?: { mediaKey: string; seconds: number } | null;
  recordingAbsence?: { title: string; detail: string } | null;
  summary?: CallRecord["summary"];
  writeupStatus?: CallRecord["writeupStatus"];
  sentiment?: CallRecord["sentiment"];
  sentimentCurve?: number[] | null;
  flag?: { at: string; note: string };
  transcript?: string | null;
  aiFields?: { label: string; value: string }[];
  reached?: string;
  route?: RouteStop[] | null;
  routeUnavailableReason?: string | null;
}

const deviceOf = (ext: string) => `Desk phone · ext. ${ext}`;

/** A whole call record from a short description, with the words and route its kind implies. */
export function buildCall(biz: Business, spec: CallSpec): CallRecord {
  const cls: CallClassification = { ...base, ...CLASSIFICATIONS[spec.kind] };
  const person = personById(biz, spec.personId);
  const other = personById(biz, spec.otherPersonId);
  const main = biz.tenant.mainNumber;
  const outside = spec.number ?? "";
  const outward = spec.kind === "outgoing" || spec.kind === "outgoing_no_answer";
  const internal = spec.kind === "internal";
  const talked =
    spec.talked ??
    (["answered", "forwarded", "internal", "outgoing"].includes(spec.kind) ? (spec.duration ?? null) : null);
  cls.conversation_seconds = talked;

  const fromNumber = internal ? (person?.extension ?? "") : outward ? (person?.extension ?? main) : outside;
  const toNumber = internal ? (other?.extension ?? "") : outward ? outside : main;
  const fromName = internal ? (person?.name ?? null) : outward ? (person?.name ?? null) : (spec.name ?? null);
  const counterparty = internal
    ? { number: other?.extension ?? "", name: other?.name ?? null }
    : { number: outside, name: spec.name ?? null };

  let answeredBy: CallRecord["answeredBy"] = null;
  if (person && ["answered", "internal", "outgoing"].includes(spec.kind)) {
    const who = internal ? (other ?? person) : person;
    answeredBy = { personId: who.id, who: who.name, device: deviceOf(who.extension) };
  }
  if (spec.kind === "forwarded") {
    answeredBy = {
      personId: person?.id ?? null,
      who: person ? `${person.name}'s mobile` : "Mobile",
      device: "Forwarded",
    };
  }

  const route = spec.route === undefined ? routeFor(biz, spec.kind, person?.name ?? null) : spec.route;
  const personIds = [spec.personId, spec.otherPersonId].filter((p): p is string => !!p);
  return {
    id: spec.id,
    startedAt: spec.startedAt,
    duration: spec.duration === undefined ? 60 : spec.duration,
    fromName,
    fromNumber,
    toNumber,
    counterparty,
    classification: cls,
    outcome: null,
    answeredBy,
    legacyPerson: spec.kind === "legacy" ? (person?.name ?? null) : null,
    ai:
      spec.kind === "ai"
        ? { name: biz.calendar.aiName, state: "answered" }
        : spec.kind === "ai_sent"
          ? { name: biz.calendar.aiName, state: "sent" }
          : null,
    reached: spec.reached ?? (spec.kind === "ai_sent" ? "Front desk" : null),
    personIds,
    callBack: internal || !/^\+\d{10,15}$/.test(outside) ? null : outside,
    recording: spec.recording ?? null,
    recordingAbsence: spec.recordingAbsence ?? null,
    flaggedAt: spec.flag?.at ?? null,
    flagNote: spec.flag?.note ?? "",
    summary: spec.summary ?? null,
    writeupStatus: spec.writeupStatus ?? (spec.summary ? "done" : "none"),
    sentiment: spec.sentiment ?? null,
    sentimentCurve: spec.sentimentCurve ?? null,
    aiFields: spec.aiFields ?? [],
    capturedBy: spec.aiFields?.length ? `Collected by ${biz.calendar.aiName}, the AI receptionist` : null,
    route,
    routeUnavailableReason:
      spec.routeUnavailableReason ??
      (route && route.length === 0 ? "The phone system kept no route for this call." : null),
    transcript: spec.transcript ?? null,
  };
}

function routeFor(biz: Business, kind: CallKind, personName: string | null): RouteStop[] | null {
  const main: RouteStop = {
    title: "Main number",
    detail: displayNumber(biz.tenant.mainNumber),
    status: "passed",
  };
  const hours: RouteStop = { title: "Business hours", detail: "Open", status: "passed" };
  const group = (status: string, detail: string): RouteStop => ({
    title: "Front desk ring group",
    detail,
    status,
  });
  switch (kind) {
    case "answered":
      return [main, hours, group("reached", `Answered by ${personName ?? "the front desk"}`)];
    case "missed":
      return [
        main,
        hours,
        group("not_reached", "Rang 3 phones for 25 s"),
        { title: "Caller hung up", detail: "Before voicemail", status: "not_reached" },
      ];
    case "voicemail":
      return [
        main,
        hours,
        group("not_reached", "Rang 3 phones for 25 s"),
        { title: "Voicemail", detail: "Message left", status: "reached" },
      ];
    case "forwarded":
      return [
        main,
        { title: "Forwarding", detail: "Calls go to a mobile", status: "passed" },
        { title: personName ? `${personName}'s mobile` : "Mobile", detail: "Answered", status: "reached" },
      ];
    case "ai":
      return [
        main,
        { title: "Business hours", detail: "Closed", status: "passed" },
        { title: "AI receptionist", detail: "Took the call", status: "reached" },
      ];
    case "ai_sent":
      return [
        main,
        { title: "AI receptionist", detail: "Passed the call on", status: "passed" },
        group("not_reached", "Nobody picked up"),
      ];
    case "legacy":
      return null;
    case "unverified":
      return [];
    default:
      return null;
  }
}
