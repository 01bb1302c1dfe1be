import { describe, expect, it } from "vitest";
import { clock, dayLabel, joins, listTime, sameDay } from "./format";

// A zone unlike the machine's, set before the tables below are built from local times.
process.env.TZ = "America/New_York";

describe("conversation time words", () => {
  const at = (y: number, mo: number, d: number, h = 12, mi = 0) =>
    new Date(y, mo - 1, d, h, mi).toISOString();
  // Just after midnight on Monday 10 March 2025, the day after clocks went forward.
  const now = new Date(2025, 2, 10, 0, 30).getTime();
  const short = (iso: string, o: Intl.DateTimeFormatOptions) =>
    new Date(iso).toLocaleDateString(undefined, o);

  it.each([
    ["today shows the clock", at(2025, 3, 10, 0, 5), clock(at(2025, 3, 10, 0, 5))],
    ["the 23-hour day before is Yesterday", at(2025, 3, 9, 0, 15), "Yesterday"],
    [
      "two to six days back is the short weekday",
      at(2025, 3, 5),
      short(at(2025, 3, 5), { weekday: "short" }),
    ],
    [
      "a week back is month and day",
      at(2025, 3, 3),
      short(at(2025, 3, 3), { month: "short", day: "numeric" }),
    ],
    [
      "another year carries the year",
      at(2024, 12, 20),
      short(at(2024, 12, 20), { month: "short", day: "numeric", year: "numeric" }),
    ],
    ["a missing time is empty", null, ""],
    ["an unreadable time is empty", "soon", ""],
  ])("listTime: %s", (_n, iso, expected) => {
    expect(listTime(iso, now)).toBe(expected);
  });

  it.each([
    ["Today", at(2025, 3, 10, 0, 1), "Today"],
    ["Yesterday", at(2025, 3, 9, 23, 59), "Yesterday"],
    [
      "a long date otherwise",
      at(2025, 3, 4),
      short(at(2025, 3, 4), { weekday: "long", month: "long", day: "numeric" }),
    ],
  ])("dayLabel: %s", (_n, iso, expected) => {
    expect(dayLabel(iso, now)).toBe(expected);
  });

  it.each([
    [
      "one side, one day, 4 min 59 s apart",
      "out",
      at(2025, 3, 9, 10, 0),
      "out",
      "2025-03-09T14:04:59.000Z",
      true,
    ],
    ["exactly five minutes apart", "out", at(2025, 3, 9, 10, 0), "out", at(2025, 3, 9, 10, 5), false],
    ["another side", "out", at(2025, 3, 9, 10, 0), "in", at(2025, 3, 9, 10, 1), false],
    ["across local midnight", "in", at(2025, 3, 9, 23, 58), "in", at(2025, 3, 10, 0, 1), false],
  ])("joins: %s", (_n, sa, a, sb, b, expected) => {
    expect(joins({ at: a, side: sa }, { at: b, side: sb })).toBe(expected);
  });

  it("sameDay compares local calendar days, not UTC ones", () => {
    // 20:30 and 23:30 in New York are on one local day but on two UTC days.
    expect(sameDay(at(2025, 3, 9, 20, 30), at(2025, 3, 9, 23, 30))).toBe(true);
    expect(sameDay(at(2025, 3, 9, 23, 58), at(2025, 3, 10, 0, 1))).toBe(false);
    expect(sameDay(null, at(2025, 3, 9))).toBe(false);
  });
});
