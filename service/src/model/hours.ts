import { minutesOf } from "./dates.js";
import type { Business, SpecialDate } from "../state/types.js";

export interface OpenSpan {
  from: number;
  to: number;
  lunchAfter: boolean;
}

/** The office-time spans of one local date, in minutes, after dated entries; [] when closed. */
export function openSpans(
  biz: Business,
  ymd: string,
  weekday: number,
): { spans: OpenSpan[]; holiday: string | null } {
  const h = biz.hours;
  const special = specialFor(h.specialDates, ymd);
  if (special) {
    if (special.closed || !special.from || !special.to) return { spans: [], holiday: special.label };
    return {
      spans: [{ from: minutesOf(special.from), to: minutesOf(special.to), lunchAfter: false }],
      holiday: special.label,
    };
  }
  const day = h.weekly?.find((d) => d.day === weekday);
  if (!day || !day.open) return { spans: [], holiday: null };
  if (day.break_from && day.break_to) {
    return {
      spans: [
        { from: minutesOf(day.from), to: minutesOf(day.break_from), lunchAfter: true },
        { from: minutesOf(day.break_to), to: minutesOf(day.to), lunchAfter: false },
      ],
      holiday: null,
    };
  }
  return { spans: [{ from: minutesOf(day.from), to: minutesOf(day.to), lunchAfter: false }], holiday: null };
}

/** The dated entry that applies to a day: a typed one beats one from the feed. */
export function specialFor(entries: SpecialDate[], ymd: string): SpecialDate | null {
  const hits = entries.filter((e) => {
    const first = e.repeats ? `${ymd.slice(0, 4)}${e.date.slice(4)}` : e.date;
    const last = e.until ? (e.repeats ? `${ymd.slice(0, 4)}${e.until.slice(4)}` : e.until) : first;
    return ymd >= first && ymd <= last;
  });
  return hits.find((e) => e.source !== "feed") ?? hits[0] ?? null;
}
