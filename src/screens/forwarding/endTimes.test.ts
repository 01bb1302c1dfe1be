// The ends are local times, so this file runs in a zone of its own (New York, with daylight saving)
// whatever the machine's is; it is set before any local time below is built.
process.env.TZ = "America/New_York";

import { describe, expect, it } from "vitest";
import { endOffered, endPassed, endTimes, NO_END } from "./rules";

/** A local wall-clock moment in New York. */
const local = (y: number, mo: number, d: number, h: number, mi = 0, s = 0) =>
  new Date(y, mo - 1, d, h, mi, s).getTime();

describe("endTimes", () => {
  it("runs in New York time, not the machine's", () => {
    expect(new Date(Date.UTC(2026, 0, 15, 12)).getTimezoneOffset()).toBe(300);
    expect(new Date(Date.UTC(2026, 6, 15, 12)).getTimezoneOffset()).toBe(240);
  });

  it.each([
    [
      "at 16:58 five o'clock is still offered, as today's 17:00 in UTC",
      local(2026, 1, 15, 16, 58),
      ["I turn it off", "5:00 PM today", "Tomorrow 8 AM"],
      ["", "2026-01-15T22:00:00.000Z", "2026-01-16T13:00:00.000Z"],
    ],
    [
      "at 16:59:30 five o'clock is less than a minute away and is not offered",
      local(2026, 1, 15, 16, 59, 30),
      ["I turn it off", "Tomorrow 8 AM"],
      ["", "2026-01-16T13:00:00.000Z"],
    ],
    [
      "exactly one minute before is not more than a minute",
      local(2026, 1, 15, 16, 59, 0),
      ["I turn it off", "Tomorrow 8 AM"],
      ["", "2026-01-16T13:00:00.000Z"],
    ],
    [
      "after five, only tomorrow is offered besides no end",
      local(2026, 1, 15, 23, 30),
      ["I turn it off", "Tomorrow 8 AM"],
      ["", "2026-01-16T13:00:00.000Z"],
    ],
    [
      "on the eve of spring forward, tomorrow 8 AM is 8 o'clock on the clock, 11 hours away, not now + 24 h",
      local(2026, 3, 7, 20, 0),
      ["I turn it off", "Tomorrow 8 AM"],
      ["", "2026-03-08T12:00:00.000Z"],
    ],
    [
      "on the eve of fall back, tomorrow 8 AM is 13 hours away",
      local(2026, 10, 31, 20, 0),
      ["I turn it off", "Tomorrow 8 AM"],
      ["", "2026-11-01T13:00:00.000Z"],
    ],
    [
      "on the last day of a month, tomorrow is the first of the next",
      local(2026, 1, 31, 9, 0),
      ["I turn it off", "5:00 PM today", "Tomorrow 8 AM"],
      ["", "2026-01-31T22:00:00.000Z", "2026-02-01T13:00:00.000Z"],
    ],
  ])("%s", (_why, now, labels, untils) => {
    const ends = endTimes(now);
    expect(ends.map((e) => e.label)).toEqual(labels);
    expect(ends.map((e) => e.until)).toEqual(untils);
  });

  it("the eve of a change ends at 08:00 local on the next calendar day", () => {
    const eve = local(2026, 3, 7, 20, 0);
    const tomorrow = new Date(endTimes(eve).at(-1)!.until);
    expect([tomorrow.getDate(), tomorrow.getHours(), tomorrow.getMinutes()]).toEqual([8, 8, 0]);
    expect(tomorrow.getTime() - eve).toBe(11 * 3600_000);
  });
});

describe("a chosen end", () => {
  const at1658 = local(2026, 1, 15, 16, 58);
  const fiveToday = endTimes(at1658)[1];
  const tomorrowFrom1658 = endTimes(at1658)[2];

  it.each([
    ["no end is always offered", NO_END, local(2026, 1, 15, 16, 59, 30), true],
    ["five o'clock while more than a minute away", fiveToday, at1658, true],
    ["five o'clock once under a minute away", fiveToday, local(2026, 1, 15, 16, 59, 30), false],
    [
      "yesterday's 'tomorrow' the next morning, though still ahead",
      tomorrowFrom1658,
      local(2026, 1, 16, 7, 0),
      false,
    ],
    ["nothing chosen", null, at1658, false],
  ])("%s: offered %s", (_why, end, now, offered) => {
    expect(endOffered(end, endTimes(now))).toBe(offered);
  });

  it.each([
    ["no end never passes", "", Number.MAX_SAFE_INTEGER, false],
    ["a minute before", fiveToday.until, local(2026, 1, 15, 16, 59), false],
    ["at the very moment", fiveToday.until, local(2026, 1, 15, 17, 0), true],
    ["after it", fiveToday.until, local(2026, 1, 15, 17, 0, 30), true],
    ["an unreadable time counts as passed", "soon", at1658, true],
  ])("%s: passed %s", (_why, until, now, passed) => {
    expect(endPassed(until, now)).toBe(passed);
  });
});
