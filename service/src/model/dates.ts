// Local dates and times in a business's own time zone. Schedules, hours and reports are all kept
// in the business's zone, so "today" and "9:00" mean what the people at the business mean.

export interface Zoned {
  ymd: string;
  year: number;
  month: number;
  day: number;
  hour: number;
  minute: number;
  /** 0 = Sunday */
  weekday: number;
  /** minutes since local midnight */
  minOfDay: number;
}

const formatters = new Map<string, Intl.DateTimeFormat>();

function formatter(tz: string): Intl.DateTimeFormat {
  let f = formatters.get(tz);
  if (!f) {
    f = new Intl.DateTimeFormat("en-US", {
      timeZone: tz,
      year: "numeric",
      month: "2-digit",
      day: "2-digit",
      hour: "2-digit",
      minute: "2-digit",
      weekday: "short",
      hourCycle: "h23",
    });
    formatters.set(tz, f);
  }
  return f;
}

const WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];

export function zoned(ms: number, tz: string): Zoned {
  const parts: Record<string, string> = {};
  for (const p of formatter(tz).formatToParts(ms)) parts[p.type] = p.value;
  const year = Number(parts.year);
  const month = Number(parts.month);
  const day = Number(parts.day);
  const hour = Number(parts.hour) % 24;
  const minute = Number(parts.minute);
  return {
    ymd: `${parts.year}-${parts.month}-${parts.day}`,
    year,
    month,
    day,
    hour,
    minute,
    weekday: WEEKDAYS.indexOf(parts.weekday),
    minOfDay: hour * 60 + minute,
  };
}

/** True for a time zone name the platform knows. */
export function knownTimeZone(tz: string): boolean {
  if (!/^[A-Za-z_]+(\/[A-Za-z0-9_+-]+){0,2}$/.test(tz) && tz !== "UTC") return false;
  try {
    new Intl.DateTimeFormat("en-US", { timeZone: tz });
    return true;
  } catch {
    return false;
  }
}

export const YMD = /^\d{4}-\d{2}-\d{2}$/;
export const HHMM = /^([01]\d|2[0-3]):[0-5]\d$/;

/** A real calendar date written YYYY-MM-DD. */
export function validYmd(value: string): boolean {
  if (!YMD.test(value)) return false;
  const [y, m, d] = value.split("-").map(Number);
  const at = new Date(Date.UTC(y, m - 1, d));
  return at.getUTCFullYear() === y && at.getUTCMonth() === m - 1 && at.getUTCDate() === d;
}

export function ymdOf(ms: number): string {
  return new Date(ms).toISOString().slice(0, 10);
}

/** The date `n` days after `ymd` (calendar arithmetic, no time zone involved). */
export function addDays(ymd: string, n: number): string {
  return ymdOf(Date.parse(`${ymd}T00:00:00Z`) + n * 86_400_000);
}

export function daysBetween(from: string, to: string): number {
  return Math.round((Date.parse(`${to}T00:00:00Z`) - Date.parse(`${from}T00:00:00Z`)) / 86_400_000);
}

/** The same day of the month `n` months on, held to the month's last day. */
export function addMonths(ymd: string, n: number): string {
  const [y, m, d] = ymd.split("-").map(Number);
  const first = new Date(Date.UTC(y, m - 1 + n, 1));
  const last = new Date(Date.UTC(first.getUTCFullYear(), first.getUTCMonth() + 1, 0)).getUTCDate();
  first.setUTCDate(Math.min(d, last));
  return ymdOf(first.getTime());
}

/** 0 = Sunday */
export function weekdayOf(ymd: string): number {
  return new Date(`${ymd}T00:00:00Z`).getUTCDay();
}

/** The Monday on or before the date. */
export function mondayOf(ymd: string): string {
  return addDays(ymd, -((weekdayOf(ymd) + 6) % 7));
}

/** The epoch ms of a local date and minute in a zone (the later reading on a daylight-saving fold). */
export function zonedMs(ymd: string, minute: number, tz: string): number {
  const guess = Date.parse(`${ymd}T00:00:00Z`) + minute * 60_000;
  let ms = guess;
  for (let i = 0; i < 3; i++) {
    const seen = zoned(ms, tz);
    const seenAsUtc = Date.parse(`${seen.ymd}T00:00:00Z`) + seen.minOfDay * 60_000;
    const drift = seenAsUtc - guess;
    if (drift === 0) break;
    ms -= drift;
  }
  return ms;
}

export function minutesOf(hhmm: string): number {
  if (hhmm === "24:00") return 1440;
  const [h, m] = hhmm.split(":").map(Number);
  return h * 60 + m;
}

export function hhmm(minutes: number): string {
  const m = Math.round(minutes);
  return `${String(Math.floor(m / 60)).padStart(2, "0")}:${String(m % 60).padStart(2, "0")}`;
}

const MONTHS = [
  "January",
  "February",
  "March",
  "April",
  "May",
  "June",
  "July",
  "August",
  "September",
  "October",
  "November",
  "December",
];
const DAY_NAMES = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];

export const monthName = (month: number) => MONTHS[month - 1];
export const shortMonth = (month: number) => MONTHS[month - 1].slice(0, 3);
export const dayName = (weekday: number) => DAY_NAMES[weekday];
export const shortDay = (weekday: number) => WEEKDAYS[weekday];

/** "Tuesday, March 4" */
export function dayWords(ymd: string): string {
  const [, m, d] = ymd.split("-").map(Number);
  return `${dayName(weekdayOf(ymd))}, ${monthName(m)} ${d}`;
}

/** "9:30 AM" */
export function clockWords(minutes: number): string {
  const m = ((Math.round(minutes) % 1440) + 1440) % 1440;
  const h = Math.floor(m / 60);
  return `${h % 12 === 0 ? 12 : h % 12}:${String(m % 60).padStart(2, "0")} ${h < 12 ? "AM" : "PM"}`;
}

/** "9:00 – 9:30 AM", or "11:30 AM – 12:15 PM" across noon. */
export function rangeWords(start: number, end: number): string {
  const a = clockWords(start);
  const b = clockWords(end);
  const sameHalf = a.slice(-2) === b.slice(-2);
  return `${sameHalf ? a.slice(0, -3) : a} – ${b}`;
}

/** ISO time of a local date and minute, for answers. */
export function zonedIso(ymd: string, minute: number, tz: string): string {
  return new Date(zonedMs(ymd, minute, tz)).toISOString();
}
