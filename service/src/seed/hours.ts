import { addDays, zoned } from "../model/dates.js";
import type { SpecialDate, WeeklyHours } from "../state/types.js";
import { HARBOR, LAKESIDE } from "./accounts.js";
import { HOUR, type Seed } from "./context.js";

const day = (
  n: number,
  from: string | null,
  to = "17:00",
  lunch: [string, string] | null = null,
): WeeklyHours => ({
  day: n,
  open: from !== null,
  from: from ?? "09:00",
  to,
  break_from: lunch?.[0] ?? null,
  break_to: lunch?.[1] ?? null,
});

/** Public holidays as the calendar feed brings them, for this year and the next. */
function feedHolidays(year: number): SpecialDate[] {
  const entry = (date: string, label: string): SpecialDate => ({
    date,
    until: null,
    label,
    closed: true,
    from: null,
    to: null,
    repeats: false,
    source: "feed",
  });
  return [year, year + 1].flatMap((y) => [
    entry(`${y}-01-01`, "New Year's Day"),
    entry(`${y}-07-04`, "Independence Day"),
    entry(`${y}-12-25`, "Christmas Day"),
  ]);
}

export const seedHours: Seed = (state, ctx) => {
  const harbor = state.businesses.get(HARBOR);
  if (harbor) {
    const today = zoned(ctx.now, harbor.tenant.timezone);
    const lunch: [string, string] = ["12:00", "13:00"];
    harbor.hours = {
      configured: true,
      timezone: harbor.tenant.timezone,
      weekly: [
        day(0, null),
        day(1, "08:00", "17:00", lunch),
        day(2, "08:00", "17:00", lunch),
        day(3, "08:00", "17:00", lunch),
        day(4, "08:00", "18:00", lunch),
        day(5, "08:00", "14:00"),
        day(6, null),
      ],
      specialDates: [
        ...feedHolidays(today.year),
        {
          date: addDays(today.ymd, 9),
          until: null,
          label: "Staff training",
          closed: false,
          from: "08:00",
          to: "12:00",
          repeats: false,
        },
        {
          date: addDays(today.ymd, 30),
          until: addDays(today.ymd, 32),
          label: "Dental conference",
          closed: true,
          from: null,
          to: null,
          repeats: false,
        },
        {
          date: `${today.year}-11-01`,
          until: null,
          label: "Founders' day",
          closed: true,
          from: null,
          to: null,
          repeats: true,
        },
      ].sort((a, b) => a.date.localeCompare(b.date)),
      feed: {
        url: "https://holidays.example.com/us-federal.ics",
        error: null,
        synced_at: ctx.ago(3 * HOUR),
      },
    };
  }
  const lakeside = state.businesses.get(LAKESIDE);
  if (lakeside) {
    const today = zoned(ctx.now, lakeside.tenant.timezone);
    lakeside.hours = {
      configured: true,
      timezone: lakeside.tenant.timezone,
      weekly: [
        day(0, null),
        day(1, "07:00", "18:00"),
        day(2, "07:00", "18:00"),
        day(3, "07:00", "18:00"),
        day(4, "07:00", "18:00"),
        day(5, "07:00", "18:00"),
        day(6, "08:00", "12:00"),
      ],
      specialDates: feedHolidays(today.year),
      feed: {
        url: "https://calendar.example.net/lakeside/holidays.ics",
        error: "The calendar address answered 404 Not Found.",
        synced_at: ctx.ago(5 * 24 * HOUR),
      },
    };
  }
};
