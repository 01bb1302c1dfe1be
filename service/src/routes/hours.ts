import type { TenantCtx } from "../context.js";
import { badRequest, forbidden } from "../http/errors.js";
import type { Routes } from "../http/routes.js";
import { list, text } from "../http/validate.js";
import { HHMM, daysBetween, dayName, knownTimeZone, validYmd } from "../model/dates.js";
import { runsFrontOffice } from "../model/roles.js";
import type { SpecialDate, WeeklyHours } from "../state/types.js";

export const REPEATS_NOTE = "It stays set for every year after this one too, on the same month and day.";

const validClose = (t: string) => HHMM.test(t) || t === "24:00";

type Obj = Record<string, unknown>;

function asObject(value: unknown, what: string): Obj {
  if (!value || typeof value !== "object" || Array.isArray(value))
    throw badRequest(`${what} must be an object.`);
  return value as Obj;
}

function bool(o: Obj, key: string, what: string): boolean {
  if (typeof o[key] !== "boolean") throw badRequest(`${what} must be true or false.`, { field: key });
  return o[key] as boolean;
}

/** One weekday, with the sentences the hours screen checks before it sends. */
function readDay(raw: unknown): WeeklyHours {
  const o = asObject(raw, "Each day of the week");
  if (!Number.isInteger(o.day) || (o.day as number) < 0 || (o.day as number) > 6) {
    throw badRequest("Each day needs its number, 0 for Sunday to 6 for Saturday.", { field: "day" });
  }
  const day = o.day as number;
  const name = dayName(day);
  const open = bool(o, "open", `Whether ${name} is open`);
  const from = text(o, "from", `${name}'s opening time`, { max: 5, optional: true }) ?? "";
  const to = text(o, "to", `${name}'s closing time`, { max: 5, optional: true }) ?? "";
  let breakFrom = text(o, "break_from", `${name}'s lunch break`, { max: 5, optional: true }) || null;
  let breakTo = text(o, "break_to", `${name}'s lunch break`, { max: 5, optional: true }) || null;
  if (!open)
    return {
      day,
      open,
      from: HHMM.test(from) ? from : "09:00",
      to: validClose(to) ? to : "17:00",
      break_from: null,
      break_to: null,
    };
  if (!HHMM.test(from) || !validClose(to)) throw badRequest(`${name} needs an opening and a closing time.`);
  if (to <= from) throw badRequest(`${name} closes before it opens.`);
  if (breakFrom || breakTo) {
    if (!breakFrom || !breakTo) {
      // half a break is dropped, as the screen does
      breakFrom = null;
      breakTo = null;
    } else if (
      !HHMM.test(breakFrom) ||
      !HHMM.test(breakTo) ||
      breakFrom < from ||
      breakTo > to ||
      breakTo <= breakFrom
    ) {
      throw badRequest(`${name}'s lunch break has to sit inside its opening hours.`);
    }
  }
  return { day, open, from, to, break_from: breakFrom, break_to: breakTo };
}

function readSpecial(raw: unknown): SpecialDate {
  const o = asObject(raw, "Each dated entry");
  const date = text(o, "date", "The date", { max: 10 });
  if (!validYmd(date)) throw badRequest("A holiday needs a real date.", { field: "date" });
  const label = (text(o, "label", "The name", { max: 60, optional: true }) ?? "") || date;
  const closed = bool(o, "closed", `Whether ${label} is closed all day`);
  const repeats = o.repeats === undefined ? false : bool(o, "repeats", `Whether ${label} repeats`);
  const until = text(o, "until", "The last day", { max: 10, optional: true }) || null;
  let from: string | null = null;
  let to: string | null = null;
  if (!closed) {
    from = text(o, "from", `${label}'s opening time`, { max: 5, optional: true }) ?? "";
    to = text(o, "to", `${label}'s closing time`, { max: 5, optional: true }) ?? "";
    if (!HHMM.test(from) || !validClose(to))
      throw badRequest(`${label} needs an opening and a closing time.`);
    if (to <= from) throw badRequest(`${label} closes before it opens.`);
  }
  if (until && until !== date) {
    if (!validYmd(until)) throw badRequest(`${label} has an end date that is not a real date.`);
    if (until < date) throw badRequest(`${label} ends before it starts.`);
    if (daysBetween(date, until) > 366) throw badRequest(`${label} lasts more than a year.`);
  }
  return { date, until: until && until !== date ? until : null, label, closed, from, to, repeats };
}

function hoursAnswer(c: TenantCtx) {
  const h = c.biz.hours;
  return {
    configured: h.configured && h.weekly !== null,
    weekly: h.weekly,
    timezone: h.timezone || null,
    special_dates: [...h.specialDates].sort((a, b) => a.date.localeCompare(b.date)),
    can_edit: runsFrontOffice(c),
    notes: { repeats: REPEATS_NOTE },
    feed: h.feed,
  };
}

export function registerHours(r: Routes): void {
  r.tenant.get("/hours", (c) => {
    c.require("business_hours.view");
    return hoursAnswer(c);
  });

  r.tenant.put("/hours", async (c) => {
    c.require("business_hours.view");
    if (!runsFrontOffice(c)) throw forbidden("Changing hours needs permission an owner can grant.");
    const body = await c.json();
    const week = list(body, "weekly", "The week", { max: 7 }).map(readDay);
    if (week.length !== 7 || new Set(week.map((d) => d.day)).size !== 7) {
      throw badRequest("The week must have all seven days, once each.", { field: "weekly" });
    }
    if (!week.some((d) => d.open))
      throw badRequest("The business is closed every day. Open at least one day.");
    const timezone = text(body, "timezone", "The time zone", { max: 64, nonBlank: true });
    if (!knownTimeZone(timezone)) throw badRequest(`${timezone} is not a time zone the phone system knows.`);
    const sent = list(body, "special_dates", "The dated entries", { max: 500 });
    // entries from the holiday feed belong to the feed: they stay as the last sync left them
    const typed = sent
      .filter((e) => !(e && typeof e === "object" && (e as Obj).source === "feed"))
      .map(readSpecial);
    const dates = new Set<string>();
    for (const entry of typed) {
      if (dates.has(entry.date))
        throw badRequest(`${entry.date} already has an entry. Remove that one first.`);
      dates.add(entry.date);
    }
    const feed = c.biz.hours.specialDates.filter((d) => d.source === "feed");
    c.biz.hours = {
      ...c.biz.hours,
      configured: true,
      timezone,
      weekly: week.sort((a, b) => a.day - b.day),
      specialDates: [...typed, ...feed].sort((a, b) => a.date.localeCompare(b.date)),
    };
    return { message: "Business hours saved. Your phone system follows them from now on." };
  });
}
