import { displayNumber } from "./tel";

/**
 * One set of rules for turning values into words: "6 hours ago" and "Never" are different claims,
 * and the difference must survive every screen.
 */

/** Minutes and two-digit seconds; a missing duration is not zero. */
export function duration(seconds: number | null | undefined): string {
  if (seconds == null || !Number.isFinite(seconds)) return "—";
  const s = Math.max(0, Math.floor(seconds));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
}

function parseTime(iso: string | null | undefined): number | null {
  if (!iso) return null;
  const t = Date.parse(iso);
  return Number.isNaN(t) ? null : t;
}

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** How long ago, in words; "Never" when there is no readable time. */
export function ago(iso: string | null | undefined, now: number = Date.now()): string {
  const t = parseTime(iso);
  if (t === null) return "Never";
  const s = Math.floor((now - t) / 1000);
  if (s < 45) return "just now";
  if (s < 90) return "a minute ago";
  const m = Math.round(s / 60);
  if (m < 60) return `${m} min ago`;
  const h = Math.round(m / 60);
  if (h < 24) return `${plural(h, "hour", "hours")} ago`;
  const d = Math.round(h / 24);
  if (d < 30) return `${plural(d, "day", "days")} ago`;
  return new Date(t).toLocaleDateString();
}

/** Local time of day, numeric hour and two-digit minute; empty when there is no readable time. */
export function clock(iso: string | null | undefined): string {
  const t = parseTime(iso);
  return t === null ? "" : new Date(t).toLocaleTimeString(undefined, { hour: "numeric", minute: "2-digit" });
}

// Digits with visual separators and at most one leading plus: anything else is not a bare number.
const NUMBER_TEXT = /^\+?[\d\s().-]+$/;

/**
 * North American numbers as (555) 010-0199, by the same rule as a dialled link's shown form: ten
 * digits written without a plus, or eleven starting with 1. Everything else, such as ten digits after
 * a foreign plus, is shown as given.
 */
export function phone(text: string | null | undefined): string {
  if (text == null || text.trim() === "") return "Unknown";
  const trimmed = text.trim();
  if (!NUMBER_TEXT.test(trimmed)) return text;
  const dial = (trimmed.startsWith("+") ? "+" : "") + trimmed.replace(/\D/g, "");
  const shown = displayNumber(dial);
  return shown === dial ? text : shown;
}

/** One or two letters for an avatar; whole code points, so an emoji never splits. */
export function initials(name: string | null | undefined): string {
  const words = (name ?? "").split(/\s+/).filter((w) => /^[\p{L}\p{N}]/u.test(w));
  if (words.length === 0) return "?";
  const firstOf = (w: string) => String.fromCodePoint(w.codePointAt(0)!);
  const letters = words.length > 1 ? firstOf(words[0]) + firstOf(words[words.length - 1]) : firstOf(words[0]);
  return letters.toUpperCase();
}

const CALL_WORDS: Record<string, string> = {
  "Direction not verified": "Direction unknown",
  "Older record": "Older call · fewer details",
  "Details limited": "Not known",
  "Not determined": "Outcome unknown",
  "Which way this call went is not verified yet, so it is not counted as incoming or internal.":
    "We can't tell which way this call went, so it isn't counted as incoming or internal.",
  "Call details are limited for this older record.": "An older call, recorded before we kept full details.",
};

/** The service's call labels in the words a customer uses; unknown labels pass unchanged. */
export function plainCallWord(label: string): string;
export function plainCallWord(label: string | null | undefined): string | null | undefined;
export function plainCallWord(label: string | null | undefined): string | null | undefined {
  return label != null && Object.hasOwn(CALL_WORDS, label) ? CALL_WORDS[label] : label;
}

/** A call with its direction, outcome and note worded plainly; every other field untouched. */
export function plainClassification<
  T extends { direction_label?: string | null; outcome_label?: string | null; note?: string | null },
>(call: T): T {
  return {
    ...call,
    direction_label: plainCallWord(call.direction_label),
    outcome_label: plainCallWord(call.outcome_label),
    note: plainCallWord(call.note),
  };
}

const YMD = /^(\d{4})-(\d{2})-(\d{2})$/;

// A calendar day is a local date: parsing it as an instant would show the day before west of UTC.
function localDay(ymd: string): Date | null {
  const m = YMD.exec(ymd);
  if (!m) return null;
  const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  return d.getMonth() === Number(m[2]) - 1 && d.getDate() === Number(m[3]) ? d : null;
}

/** "Mon, Mar 3", with the year only when it is not this year; empty for none; other text unchanged. */
export function calendarDate(ymd: string | null | undefined, now: Date = new Date()): string {
  if (!ymd) return "";
  const d = localDay(ymd);
  if (!d) return ymd;
  return d.toLocaleDateString(undefined, {
    weekday: "short",
    month: "short",
    day: "numeric",
    ...(d.getFullYear() === now.getFullYear() ? {} : { year: "numeric" }),
  });
}

/** "Mar 3", for a date that recurs every year; other text unchanged. */
export function monthDay(ymd: string | null | undefined): string {
  if (!ymd) return "";
  const d = localDay(ymd);
  return d ? d.toLocaleDateString(undefined, { month: "short", day: "numeric" }) : ymd;
}

/** Digits with the usual separators, optionally after a plus; an extension such as "204" counts. */
export function looksLikeNumber(text: string | null | undefined): boolean {
  return /^[+\d][\d\s().-]*$/.test((text ?? "").trim());
}

/** A name as given, a number in its readable form; a raw E.164 string is never shown. */
export function displayWho(text: string | null | undefined, fallback = "Unknown caller"): string {
  const trimmed = (text ?? "").trim();
  if (trimmed === "") return fallback;
  return looksLikeNumber(trimmed) ? phone(trimmed) : trimmed;
}

const DAY_MS = 86_400_000;

function readTime(iso: string | null | undefined): number | null {
  if (!iso) return null;
  const t = Date.parse(iso);
  return Number.isNaN(t) ? null : t;
}

function localMidnight(t: number): number {
  const d = new Date(t);
  d.setHours(0, 0, 0, 0);
  return d.getTime();
}

/** The time today, "Yesterday", a weekday this week, else a short date. */
export function when(iso: string | null | undefined, now: number = Date.now()): string {
  const t = readTime(iso);
  if (t === null) return "—";
  // Rounded, so the 23- or 25-hour day of a daylight-saving change still counts as one day.
  const days = Math.round((localMidnight(now) - localMidnight(t)) / DAY_MS);
  if (days <= 0) return clock(iso);
  if (days === 1) return "Yesterday";
  if (days <= 6) return new Date(t).toLocaleDateString(undefined, { weekday: "long" });
  return new Date(t).toLocaleDateString(undefined, { month: "short", day: "numeric" });
}

/** The full moment, for the hover text of every `when`. */
export function longWhen(iso: string | null | undefined): string {
  const t = readTime(iso);
  if (t === null) return "Not recorded";
  return new Date(t).toLocaleString(undefined, {
    weekday: "short",
    month: "short",
    day: "numeric",
    hour: "numeric",
    minute: "2-digit",
  });
}

/** A row is named when its `who` is somebody, not a number or the service's word for nobody. */
export function isNamed(who: string | null | undefined): boolean {
  const t = (who ?? "").trim();
  return t !== "" && !looksLikeNumber(t) && t !== "Unknown caller" && t !== "Unknown number";
}

/** Whole local days from `t` to `now`: the difference of local midnights, rounded over DST days. */
function daysBack(t: number, now: number): number {
  return Math.round((localMidnight(now) - localMidnight(t)) / DAY_MS);
}

const sameYear = (t: number, now: number) => new Date(t).getFullYear() === new Date(now).getFullYear();

/**
 * A conversation list's time: the clock today, "Yesterday", the short weekday this week, else a
 * short month and day (with the year when it is not this year); empty for a missing time.
 */
export function listTime(iso: string | null | undefined, now: number = Date.now()): string {
  const t = readTime(iso);
  if (t === null) return "";
  const days = daysBack(t, now);
  if (days <= 0) return clock(iso);
  if (days === 1) return "Yesterday";
  if (days <= 6) return new Date(t).toLocaleDateString(undefined, { weekday: "short" });
  return new Date(t).toLocaleDateString(
    undefined,
    sameYear(t, now)
      ? { month: "short", day: "numeric" }
      : { month: "short", day: "numeric", year: "numeric" },
  );
}

/** The line above a day's first message: "Today", "Yesterday", else the long date. */
export function dayLabel(iso: string | null | undefined, now: number = Date.now()): string {
  const t = readTime(iso);
  if (t === null) return "";
  const days = daysBack(t, now);
  if (days === 0) return "Today";
  if (days === 1) return "Yesterday";
  const long: Intl.DateTimeFormatOptions = { weekday: "long", month: "long", day: "numeric" };
  return new Date(t).toLocaleDateString(undefined, sameYear(t, now) ? long : { ...long, year: "numeric" });
}

/** Whether two times fall on one local calendar day. */
export function sameDay(a: string | null | undefined, b: string | null | undefined): boolean {
  const ta = readTime(a);
  const tb = readTime(b);
  return ta !== null && tb !== null && localMidnight(ta) === localMidnight(tb);
}

export const RUN_GAP_MS = 5 * 60_000;

/** Two messages run together: one side, one local day, under five minutes apart. */
export function joins(a: { at: string; side: string }, b: { at: string; side: string }): boolean {
  if (a.side !== b.side || !sameDay(a.at, b.at)) return false;
  const ta = readTime(a.at);
  const tb = readTime(b.at);
  return ta !== null && tb !== null && Math.abs(tb - ta) < RUN_GAP_MS;
}
