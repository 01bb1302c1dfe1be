import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  ago,
  calendarDate,
  clock,
  duration,
  initials,
  monthDay,
  phone,
  plainCallWord,
  plainClassification,
  displayWho,
  isNamed,
  longWhen,
  looksLikeNumber,
  when,
} from "./format";

describe("duration", () => {
  it.each([
    [null, "—"],
    [undefined, "—"],
    [Number.NaN, "—"],
    [0, "0:00"],
    [5, "0:05"],
    [245, "4:05"],
    [245.9, "4:05"],
    [3600, "60:00"],
  ])("%s s → %s", (s, out) => expect(duration(s)).toBe(out));
});

describe("ago", () => {
  const now = Date.parse("2025-06-15T12:00:00Z");
  const before = (s: number) => new Date(now - s * 1000).toISOString();
  it.each([
    ["no time", null, "Never"],
    ["an unreadable time", "yesterday-ish", "Never"],
    ["a time in the future", before(-300), "just now"],
    ["44 s", before(44), "just now"],
    ["45 s", before(45), "a minute ago"],
    ["89 s", before(89), "a minute ago"],
    ["90 s rounds to 2 min", before(90), "2 min ago"],
    ["59 min 20 s", before(59 * 60 + 20), "59 min ago"],
    ["59 min 40 s rounds to an hour", before(59 * 60 + 40), "1 hour ago"],
    ["6 hours", before(6 * 3600), "6 hours ago"],
    ["23 h 40 min rounds to a day", before(23 * 3600 + 40 * 60), "1 day ago"],
    ["29 days", before(29 * 86400), "29 days ago"],
  ])("%s", (_why, iso, out) => expect(ago(iso, now)).toBe(out));

  it("gives the local date from 30 days", () => {
    const iso = before(40 * 86400);
    expect(ago(iso, now)).toBe(new Date(iso).toLocaleDateString());
  });
});

describe("clock", () => {
  it("is empty for no time or an unreadable one", () => {
    expect(clock(null)).toBe("");
    expect(clock("soon")).toBe("");
  });
  it("shows hour and two-digit minute", () => {
    expect(clock(new Date(2025, 0, 2, 9, 5).toISOString())).toMatch(/9:05/);
  });
});

describe("phone", () => {
  it.each([
    ["none", null, "Unknown"],
    ["blank", "  ", "Unknown"],
    ["E.164 with country code 1", "+15550100199", "(555) 010-0199"],
    ["eleven digits starting with 1 without plus", "15550100199", "(555) 010-0199"],
    ["ten digits", "5550100199", "(555) 010-0199"],
    ["ten digits with separators", "555.010.0199", "(555) 010-0199"],
    ["ten digits after a foreign plus", "+5550100199", "+5550100199"],
    ["United Kingdom in E.164", "+442079460958", "+442079460958"],
    ["eleven digits not starting with 1", "25550100199", "25550100199"],
    ["short internal extension", "204", "204"],
    ["text that is not a number", "Anonymous", "Anonymous"],
    ["words around ten digits", "Room 5550100199", "Room 5550100199"],
  ])("%s", (_why, text, out) => expect(phone(text)).toBe(out));
});

describe("initials", () => {
  it.each([
    ["two words", "Ana López", "AL"],
    ["three words take first and last", "mary jane watson", "MW"],
    ["one word gives one letter", "Reception", "R"],
    ["a trailing emoji is skipped", "Ana López 😀", "AL"],
    ["a leading emoji is skipped", "🎉 party", "P"],
    ["blanks only", "   ", "?"],
    ["empty", "", "?"],
    ["none", null, "?"],
    ["symbols only", "-- ** ", "?"],
    ["digits count", "3rd Floor", "3F"],
    ["other scripts", "Ольга Петрова", "ОП"],
    ["astral letters stay whole", "𝒜lice 𝒵oe", "𝒜𝒵"],
  ])("%s", (_why, name, out) => expect(initials(name)).toBe(out));
});

describe("plainCallWord and plainClassification", () => {
  it.each([
    ["Direction not verified", "Direction unknown"],
    ["Older record", "Older call · fewer details"],
    ["Details limited", "Not known"],
    ["Not determined", "Outcome unknown"],
    [
      "Which way this call went is not verified yet, so it is not counted as incoming or internal.",
      "We can't tell which way this call went, so it isn't counted as incoming or internal.",
    ],
    [
      "Call details are limited for this older record.",
      "An older call, recorded before we kept full details.",
    ],
    ["Incoming", "Incoming"],
    ["toString", "toString"],
  ])("%s", (label, out) => expect(plainCallWord(label)).toBe(out));

  it("rewords only the three fields", () => {
    const call = {
      id: "c1",
      direction_label: "Direction not verified",
      outcome_label: "Answered",
      note: null,
    };
    expect(plainClassification(call)).toEqual({ ...call, direction_label: "Direction unknown" });
  });
});

describe("calendarDate and monthDay", () => {
  const now = new Date(2025, 5, 15);
  it.each([
    ["none", null, ""],
    ["not a date", "next week", "next week"],
    ["an impossible date", "2025-02-30", "2025-02-30"],
  ])("calendarDate of %s", (_why, ymd, out) => expect(calendarDate(ymd, now)).toBe(out));

  it("reads the day locally, without the year this year and with it otherwise", () => {
    expect(calendarDate("2025-03-03", now)).toBe(
      new Date(2025, 2, 3).toLocaleDateString(undefined, {
        weekday: "short",
        month: "short",
        day: "numeric",
      }),
    );
    const other = calendarDate("2024-03-03", now);
    expect(other).toContain("2024");
    expect(other).toContain(new Date(2024, 2, 3).toLocaleDateString(undefined, { weekday: "short" }));
  });

  it("monthDay has neither weekday nor year", () => {
    expect(monthDay("1990-12-25")).toBe(
      new Date(1990, 11, 25).toLocaleDateString(undefined, { month: "short", day: "numeric" }),
    );
    expect(monthDay("1990-12-25")).not.toContain("1990");
    expect(monthDay("Christmas")).toBe("Christmas");
  });
});

describe("looksLikeNumber", () => {
  it.each([
    ["+15550100199", true, "E.164"],
    ["(555) 010-0199", false, "must start with + or a digit"],
    ["555.010.0199", true, "dots"],
    ["204", true, "an extension counts"],
    ["  +44 20 7946 0958 ", true, "trimmed first"],
    ["", false, "empty"],
    ["   ", false, "blank"],
    ["Dana Reyes", false, "a name"],
    ["+", true, "a plus alone still starts like one"],
    ["-555", false, "a hyphen first"],
    ["555 ext 2", false, "letters inside"],
    ["1+2", false, "a plus only at the start"],
  ])("%j → %s (%s)", (text, expected) => {
    expect(looksLikeNumber(text)).toBe(expected);
  });
});

describe("displayWho", () => {
  it.each([
    [undefined, undefined, "Unknown caller"],
    ["   ", undefined, "Unknown caller"],
    ["", "Unknown number", "Unknown number"],
    ["+15550100199", undefined, "(555) 010-0199"],
    ["15550100199", undefined, "(555) 010-0199"],
    ["+442079460958", undefined, "+442079460958"],
    ["  Dana Reyes ", undefined, "Dana Reyes"],
    ["204", undefined, "204"],
  ])("%j (fallback %j) → %j", (text, fallback, expected) => {
    expect(displayWho(text, fallback)).toBe(expected);
  });
});

describe("isNamed", () => {
  it.each([
    ["Dana Reyes", true],
    ["+15550100199", false],
    ["Unknown caller", false],
    ["Unknown number", false],
    ["", false],
  ])("%j → %s", (who, expected) => expect(isNamed(who)).toBe(expected));
});

describe("when and longWhen", () => {
  const local = (y: number, mo: number, d: number, h = 12, mi = 0) => new Date(y, mo - 1, d, h, mi).getTime();
  const iso = (t: number) => new Date(t).toISOString();
  const now = local(2025, 3, 12, 0, 1); // just after midnight, a Wednesday

  it.each([
    ["missing", undefined, "—"],
    ["unreadable", "not a time", "—"],
    ["earlier today", iso(local(2025, 3, 12, 0, 0)), clock(iso(local(2025, 3, 12, 0, 0)))],
    ["later today (a clock skew)", iso(local(2025, 3, 12, 9, 30)), clock(iso(local(2025, 3, 12, 9, 30)))],
    ["yesterday 23:59, just after midnight", iso(local(2025, 3, 11, 23, 59)), "Yesterday"],
    [
      "six days ago: the weekday",
      iso(local(2025, 3, 6, 8)),
      new Date(local(2025, 3, 6)).toLocaleDateString(undefined, { weekday: "long" }),
    ],
    [
      "seven days ago: a short date",
      iso(local(2025, 3, 5, 8)),
      new Date(local(2025, 3, 5)).toLocaleDateString(undefined, { month: "short", day: "numeric" }),
    ],
  ])("%s", (_name, at, expected) => {
    expect(when(at, now)).toBe(expected);
  });

  it("longWhen says Not recorded for a missing or unreadable time", () => {
    expect(longWhen(undefined)).toBe("Not recorded");
    expect(longWhen("garbage")).toBe("Not recorded");
    expect(longWhen(iso(now))).toContain(new Date(now).toLocaleDateString(undefined, { month: "short" }));
  });
});

describe("when across a daylight-saving change", () => {
  const saved = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = "America/New_York";
  });
  afterAll(() => {
    process.env.TZ = saved;
  });

  it("counts the 23-hour day as one day", () => {
    // Clocks go forward on 9 March 2025 in New York.
    const now = new Date(2025, 2, 10, 0, 30).getTime();
    expect(when(new Date(2025, 2, 9, 0, 15).toISOString(), now)).toBe("Yesterday");
    const twoBack = new Date(2025, 2, 8, 23, 0);
    expect(when(twoBack.toISOString(), now)).toBe(twoBack.toLocaleDateString(undefined, { weekday: "long" }));
  });
});
