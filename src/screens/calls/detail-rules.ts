/** The rules of one call's detail: who the far end is, what is offered, and how each section reads. */
import type { CallDetailResponse, RouteStop } from "../../api/calls";
import type { ContactRow } from "../../api/contacts";
import { longWhen, looksLikeNumber } from "../../ui/format";
import { duration, phone } from "../../ui/format";
import type { CallTone } from "./rules";

export interface FarEnd {
  number: string;
  name: string | null;
  named: boolean;
  /** The name, or the formatted number when the call is unnamed. */
  title: string;
}

export function farEnd(d: Pick<CallDetailResponse, "counterparty" | "from_name" | "classification">): FarEnd {
  const number = d.counterparty?.number ?? "";
  const raw = d.classification.received && d.from_name?.trim() ? d.from_name : d.counterparty?.name;
  const name = raw?.trim() ? raw.trim() : null;
  const named = name !== null && !looksLikeNumber(name);
  return { number, name, named, title: named ? name! : phone(number) };
}

/** The last ten digits of a number with everything else removed, the way the book compares numbers. */
export function lastTen(number: string | null | undefined): string {
  return (number ?? "").replace(/\D/g, "").slice(-10);
}

/** The book is asked only by those who may see it, and only about a full number (not an extension). */
export function bookLookupWanted(number: string, can: (grant: string) => boolean): boolean {
  return (can("contacts.view") || can("contacts.edit")) && lastTen(number).length === 10;
}

export function foundInBook(contacts: Pick<ContactRow, "digits">[], number: string): boolean {
  const ten = lastTen(number);
  return contacts.some((c) => lastTen(c.digits) === ten);
}

/** "Add contact" only for a full number known not to be in the book, to someone who may add it. */
export function offerAddContact(
  inBook: boolean | null,
  number: string,
  can: (grant: string) => boolean,
): boolean {
  return inBook === false && bookLookupWanted(number, can);
}

export const NOTE_MAX = 280;

export function noteCounter(note: string): string {
  return `${note.trim().length}/${NOTE_MAX}`;
}

// Sections.

export type SummaryView =
  | { kind: "summary"; text: string; items: string[] }
  | { kind: "writing" }
  | { kind: "ask"; line: string; canAsk: boolean }
  | null;

const pendingStatus = (s: string | null | undefined) => s === "queued" || s === "working";

/**
 * Whether a write-up is under way, so the detail reads itself again every 10 s. An older summary on
 * the call does not end the wait: a new one asked for is still coming.
 */
export function writeupPending(d: Pick<CallDetailResponse, "writeup_status">): boolean {
  return pendingStatus(d.writeup_status);
}

export function summaryView(
  d: Pick<CallDetailResponse, "ai_summary" | "can_summarise" | "recording" | "writeup_status">,
): SummaryView {
  if (d.ai_summary)
    return { kind: "summary", text: d.ai_summary.text, items: d.ai_summary.action_items ?? [] };
  if (pendingStatus(d.writeup_status)) return { kind: "writing" };
  const failed = d.writeup_status === "failed";
  const askable = d.can_summarise && d.recording !== null;
  if (!askable && !failed) return null;
  return {
    kind: "ask",
    line: failed ? "The last write-up did not finish." : "Not written up yet.",
    canAsk: d.can_summarise,
  };
}

export type RecordingView =
  | { kind: "player"; seconds: number | null; download: boolean }
  | { kind: "none"; title: string; detail: string }
  | null;

export function recordingView(
  d: Pick<CallDetailResponse, "recording" | "recording_absence" | "can_play_recording">,
  canDownload: boolean,
): RecordingView {
  if (d.recording_absence)
    return { kind: "none", title: d.recording_absence.title, detail: d.recording_absence.detail };
  if (!d.recording) return null;
  if (d.can_play_recording) return { kind: "player", seconds: d.recording.seconds, download: canDownload };
  return { kind: "none", title: "Recorded", detail: "Playing it needs permission from an owner." };
}

export interface SentimentBar {
  height: number;
  tone: CallTone;
}

/** One reading from −1 to 1 as a bar in a 40-unit box: 6 units at −1, 40 at +1. */
export function sentimentBar(value: number): SentimentBar {
  const c = Number.isFinite(value) ? Math.min(1, Math.max(-1, value)) : 0;
  return { height: 6 + ((c + 1) / 2) * 34, tone: c > 0.2 ? "ok" : c < -0.2 ? "err" : "neutral" };
}

export type RouteView =
  | { kind: "stops"; stops: { stop: RouteStop; badge: { label: string; tone: CallTone } }[] }
  | { kind: "line"; text: string };

const STOP_BADGES: Record<string, { label: string; tone: CallTone }> = {
  reached: { label: "Reached", tone: "ok" },
  passed: { label: "Passed", tone: "neutral" },
  not_reached: { label: "Not reached", tone: "warn" },
};
const SENT_BADGE = { label: "Sent", tone: "neutral" as CallTone };

/** A route not looked at is never drawn as an empty one: the three states read three ways. */
export function routeView(d: Pick<CallDetailResponse, "route" | "route_unavailable_reason">): RouteView {
  if (d.route === null || d.route === undefined)
    return { kind: "line", text: "Not available for this call." };
  if (d.route.length === 0) {
    return {
      kind: "line",
      text: d.route_unavailable_reason?.trim() || "No path was recorded for this call.",
    };
  }
  return {
    kind: "stops",
    stops: d.route.map((stop) => ({
      stop,
      badge: Object.hasOwn(STOP_BADGES, stop.status) ? STOP_BADGES[stop.status] : SENT_BADGE,
    })),
  };
}

/** The facts under "Details", in order; each a label and its words. */
export function detailFacts(d: CallDetailResponse): { label: string; value: string; hint?: string }[] {
  const facts: { label: string; value: string; hint?: string }[] = [
    { label: "When", value: longWhen(d.started_at) },
    { label: "Length", value: duration(d.duration) },
  ];
  if (d.classification.conversation_seconds !== null && d.classification.conversation_seconds !== undefined) {
    facts.push({ label: "Talked", value: duration(d.classification.conversation_seconds) });
  }
  const fromName = d.from_name?.trim();
  const fromNumber = d.from_number?.trim();
  facts.push({
    label: "From",
    value: fromName && fromNumber ? `${fromName} · ${phone(fromNumber)}` : phone(fromNumber),
  });
  facts.push({ label: "To", value: phone(d.to_number) });
  if (d.flag_note?.trim()) facts.push({ label: "Review note", value: d.flag_note.trim() });
  return facts;
}
