/**
 * The call history's rules: how a call looks, who it was with, who answered, its outcome, the
 * filters, what is searched and sorted, the export and the layout by width. Every classification
 * word arrives decided by the service; nothing here infers a direction or an outcome.
 */
import type { CallClassification, CallRange, CallRow, CallShow, CallsResponse } from "../../api/calls";
import { longWhen, looksLikeNumber, when } from "../../ui/format";
import { PREF_KEYS, readPref, writePref } from "../../ui/prefs";
import { phone, plainClassification } from "../../ui/format";

/** Colour roles, named after the window's tokens (`--ok`, `--warn`, `--err`, `--info`). */
export type CallTone = "ok" | "warn" | "err" | "info" | "ai" | "neutral";

export interface CallLook {
  icon: "i-voicemail" | "i-missed" | "i-in" | "i-forward" | "i-people" | "i-phone";
  tone: CallTone;
}

/** Glyph and colour of a call from its classification alone; the first rule that matches wins. */
export function callLook(c: Pick<CallClassification, "voicemail" | "human_answer" | "arrow">): CallLook {
  if (c.voicemail === "message_left") return { icon: "i-voicemail", tone: "warn" };
  if (c.human_answer === "unanswered") return { icon: "i-missed", tone: "err" };
  if (c.arrow === "in") return { icon: "i-in", tone: c.human_answer === "answered" ? "ok" : "neutral" };
  if (c.arrow === "forwarded") return { icon: "i-forward", tone: "neutral" };
  if (c.arrow === "internal") return { icon: "i-people", tone: "info" };
  return { icon: "i-phone", tone: "neutral" };
}

export interface CallWho {
  /** The name to show: the caller's name, or the numbers text when the call is unnamed. */
  name: string;
  /** The formatted number, or "{from} → {to}". */
  numbers: string;
  named: boolean;
}

type WhoFields = Pick<CallRow, "from_name" | "from_number" | "to_number"> & {
  classification: Pick<CallClassification, "received">;
};

export function callWho(row: WhoFields): CallWho {
  const from = phone(row.from_number);
  const numbers =
    row.classification.received || !row.to_number?.trim() ? from : `${from} → ${phone(row.to_number)}`;
  const name = (row.from_name ?? "").trim();
  const named = name !== "" && !looksLikeNumber(name);
  return { name: named ? name : numbers, numbers, named };
}

export interface AnsweredWords {
  who: string;
  detail: string | null;
  /** Drawn greyed: nobody answered and the call was passed on. */
  muted: boolean;
}

type AnsweredFields = Pick<CallRow, "answered_by" | "person" | "ai" | "reached"> & {
  classification: Pick<CallClassification, "evidence">;
};

/** Who answered, in words; none is drawn as "—". */
export function answeredWords(row: AnsweredFields): AnsweredWords | null {
  if (row.answered_by)
    return { who: row.answered_by.who, detail: row.answered_by.device || null, muted: false };
  if (row.classification.evidence === "legacy_unclassified" && row.person) {
    return { who: row.person, detail: "Older record", muted: false };
  }
  if (row.ai && row.ai.state !== "sent") return { who: row.ai.name, detail: "AI receptionist", muted: false };
  if (row.reached)
    return { who: "No person", detail: `Sent to ${row.ai ? row.ai.name : row.reached}`, muted: true };
  return null;
}

const OUTCOME_TONES: Record<string, CallTone> = {
  ok: "ok",
  warn: "warn",
  err: "err",
  info: "info",
  ai: "ai",
};

/** The colour of an outcome badge's tone. */
export function outcomeTone(tone: string | null | undefined): CallTone {
  return (tone && Object.hasOwn(OUTCOME_TONES, tone) ? OUTCOME_TONES[tone] : "neutral") as CallTone;
}

/** The classification's tone on its own (the detail's badge): only ok, warn and err have colour. */
export function classificationTone(tone: string | null | undefined): CallTone {
  return tone === "ok" || tone === "warn" || tone === "err" ? tone : "neutral";
}

/** The row's outcome: the row's own when it has one, else the classification's. */
export function rowOutcome(row: Pick<CallRow, "outcome" | "classification">): {
  label: string;
  tone: CallTone;
} {
  if (row.outcome) return { label: row.outcome.label, tone: outcomeTone(row.outcome.tone) };
  return { label: row.classification.outcome_label, tone: outcomeTone(row.classification.outcome_tone) };
}

/** The service's labels in plain words, applied once as the list arrives. */
export function plainCalls(res: CallsResponse): CallsResponse {
  return {
    ...res,
    calls: res.calls.map((c) => ({ ...c, classification: plainClassification(c.classification) })),
  };
}

// Filters and ranges.

export const OUTCOME_FILTERS: readonly { key: CallShow; label: string }[] = [
  { key: "all", label: "Any outcome" },
  { key: "unanswered", label: "Unanswered" },
  { key: "message_left", label: "Left a message" },
  { key: "recorded", label: "Recorded" },
  { key: "flagged", label: "Flagged" },
];

/** The outcome filters offered: none for own scope, and "Flagged" only to those who may flag. */
export function filtersFor(scope: string, canFlag: boolean): { key: CallShow; label: string }[] {
  if (scope === "own") return [];
  return OUTCOME_FILTERS.filter((f) => f.key !== "flagged" || canFlag);
}

export const RANGES: readonly { key: CallRange; label: string }[] = [
  { key: "all", label: "Any time" },
  { key: "today", label: "Today" },
  { key: "7d", label: "Last 7 days" },
  { key: "30d", label: "Last 30 days" },
];

export function emptyText(scope: string, show: CallShow): string {
  if (show !== "all") return "No calls match this filter.";
  return scope === "own"
    ? "Calls to and from your extension appear here."
    : "Calls on this account appear here.";
}

/** The server's limit on one answer: at or above it the list says older calls are left out. */
export const CALLS_CAP = 200;

/**
 * The answer as the screen holds it: the labels in plain words and at most the latest CALLS_CAP
 * calls, newest first. Holding more than the note "Showing the latest 200" admits to would make
 * the pages, the count and the note disagree.
 */
export function heldCalls(res: CallsResponse): CallsResponse {
  const plain = plainCalls(res);
  if (plain.calls.length <= CALLS_CAP) return plain;
  const newest = [...plain.calls].sort((a, b) => startMs(b) - startMs(a));
  return { ...plain, calls: newest.slice(0, CALLS_CAP) };
}

const startMs = (c: CallRow) => {
  const t = Date.parse(c.started_at);
  return Number.isFinite(t) ? t : -Infinity;
};

// Summary languages.

export const SUMMARY_LANGS = [
  { code: "en", label: "English" },
  { code: "es", label: "Spanish" },
  { code: "ht", label: "Haitian Creole" },
  { code: "pt", label: "Portuguese" },
  { code: "fr", label: "French" },
] as const;
export type SummaryLang = (typeof SUMMARY_LANGS)[number]["code"];
export const LANG_CODES = SUMMARY_LANGS.map((l) => l.code) as SummaryLang[];

export function readSummaryLang(): SummaryLang {
  return readPref(PREF_KEYS.summaryLang, LANG_CODES, "en");
}

/** Stores the choice (anything unknown as English) and returns what was stored. */
export function saveSummaryLang(code: string): SummaryLang {
  const stored = (LANG_CODES as string[]).includes(code) ? (code as SummaryLang) : "en";
  writePref(PREF_KEYS.summaryLang, stored);
  return stored;
}

/** The label of a language code the service wrote a summary in, or none when it is unknown. */
export function languageLabel(code: string | null | undefined): string | null {
  if (!code) return null;
  return SUMMARY_LANGS.find((l) => l.code === code)?.label ?? null;
}

// What the list kit searches, sorts and exports.

/** A loaded call with the words the list shows, worked out once per load. */
export interface CallItem {
  row: CallRow;
  who: CallWho;
  answered: AnsweredWords | null;
  outcome: { label: string; tone: CallTone };
  look: CallLook;
}

export function toItem(row: CallRow): CallItem {
  return {
    row,
    who: callWho(row),
    answered: answeredWords(row),
    outcome: rowOutcome(row),
    look: callLook(row.classification),
  };
}

export function callSearch(item: CallItem): (string | null | undefined)[] {
  const r = item.row;
  return [
    item.who.name,
    item.who.numbers,
    r.from_number,
    r.to_number,
    r.summary,
    r.person,
    r.classification.direction_label,
    item.outcome.label,
    item.answered?.who,
  ];
}

const lower = (s: string | null | undefined) => (s ? s.toLocaleLowerCase() : null);
const timeOf = (iso: string) => {
  const t = Date.parse(iso);
  return Number.isNaN(t) ? null : t;
};

export const CALL_SORT: Record<string, (item: CallItem) => string | number | null> = {
  caller: (i) => lower(i.who.name),
  when: (i) => timeOf(i.row.started_at),
  duration: (i) => i.row.duration,
  answered: (i) => lower(i.answered?.who),
  outcome: (i) => lower(i.outcome.label),
};

export const CSV_COLUMNS: readonly { label: string; value: (item: CallItem) => string | number | null }[] = [
  { label: "Time", value: (i) => i.row.started_at },
  { label: "Caller", value: (i) => i.who.name },
  { label: "Numbers", value: (i) => i.who.numbers },
  { label: "Answered by", value: (i) => i.answered?.who ?? null },
  { label: "Answered on", value: (i) => i.row.answered_by?.device ?? null },
  { label: "Direction", value: (i) => i.row.classification.direction_label },
  { label: "Duration (s)", value: (i) => i.row.duration },
  { label: "Result", value: (i) => i.outcome.label },
  { label: "Sentiment", value: (i) => i.row.sentiment?.label ?? null },
  { label: "Recorded", value: (i) => (i.row.recorded ? "yes" : "no") },
  { label: "Summary", value: (i) => i.row.summary ?? null },
];

// Locale formatting is the costliest part of drawing a row, and a sort or a new page brings up to
// 100 rows at once; each start time is worded once (and `when` again only on a new day).
let whenDay = "";
const whenTexts = new Map<string, string>();
const longTexts = new Map<string, string>();

/** `when` of a row's start time, remembered for the rest of the day. */
export function rowWhen(iso: string, now: number = Date.now()): string {
  const day = new Date(now).toDateString();
  if (day !== whenDay) {
    whenDay = day;
    whenTexts.clear();
  }
  let text = whenTexts.get(iso);
  if (text === undefined) {
    text = when(iso, now);
    whenTexts.set(iso, text);
  }
  return text;
}

/** `longWhen` of a row's start time, remembered (it does not depend on today). */
export function rowLongWhen(iso: string): string {
  let text = longTexts.get(iso);
  if (text === undefined) {
    text = longWhen(iso);
    if (longTexts.size > 5_000) longTexts.clear();
    longTexts.set(iso, text);
  }
  return text;
}
