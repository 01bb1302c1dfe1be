import { describe, expect, it } from "vitest";
import { HARBOR, refusal, shape, serviceForFile } from "./helpers.js";

const T = `/api/desk/v1/t/${HARBOR}`;

const s = serviceForFile();

const day = (n: number, from = "09:00", to = "17:00", extra: Record<string, unknown> = {}) => ({
  day: n,
  open: n >= 1 && n <= 5,
  from,
  to,
  break_from: null,
  break_to: null,
  ...extra,
});
const week = () => [0, 1, 2, 3, 4, 5, 6].map((n) => day(n));

describe("business hours", () => {
  it("answers the week, the dated entries, the feed and the note", async () => {
    const res = await s.h.call("GET", `${T}/hours`, { token: s.owner });
    expect(res.status).toBe(200);
    shape(res.body, {
      configured: "boolean",
      weekly: "array",
      timezone: "string",
      special_dates: "array",
      can_edit: "boolean",
      notes: "object",
      feed: "object",
    });
    expect(res.body.weekly).toHaveLength(7);
    shape(res.body.weekly[1], {
      day: "number",
      open: "boolean",
      from: "string",
      to: "string",
      break_from: "string|null",
      break_to: "string|null",
    });
    shape(res.body.feed, { url: "string", error: "null", synced_at: "string" });
    const sources = new Set(res.body.special_dates.map((d: { source?: string }) => d.source ?? "typed"));
    expect([...sources].sort()).toEqual(["feed", "typed"]);
    expect(res.body.special_dates.some((d: { repeats: boolean }) => d.repeats)).toBe(true);
  });

  it("refuses a person without the hours grant", async () => {
    const res = await s.h.call("GET", `${T}/hours`, { token: s.agent });
    expect(res.status).toBe(403);
    refusal(res);
  });

  const special = {
    date: "2031-03-02",
    until: null,
    label: "Closed",
    closed: true,
    from: null,
    to: null,
    repeats: false,
  };
  it.each<[string, Record<string, unknown>, RegExp]>([
    [
      "a lunch break outside the day",
      {
        weekly: [
          day(0),
          day(1, "09:00", "17:00", { break_from: "12:30", break_to: "12:00" }),
          ...week().slice(2),
        ],
      },
      /^Monday's lunch break has to sit inside/,
    ],
    [
      "a day that closes before it opens",
      { weekly: [day(0), day(1, "17:00", "09:00"), ...week().slice(2)] },
      /^Monday closes before it opens\.$/,
    ],
    [
      "24:00 as an opening time",
      { weekly: [day(0), day(1, "24:00", "24:00"), ...week().slice(2)] },
      /^Monday needs an opening/,
    ],
    ["a week with nothing open", { weekly: week().map((d) => ({ ...d, open: false })) }, /closed every day/],
    ["six days", { weekly: week().slice(1) }, /all seven days/],
    ["a time zone nobody knows", { timezone: "Mars/Olympus" }, /not a time zone/],
    [
      "two typed entries on one date",
      { special_dates: [special, { ...special, label: "Again" }] },
      /already has an entry/,
    ],
    ["a date that is not one", { special_dates: [{ ...special, date: "2031-02-30" }] }, /real date/],
    [
      "an entry over a year long",
      { special_dates: [{ ...special, until: "2032-03-05" }] },
      /lasts more than a year/,
    ],
    [
      "an entry ending before it starts",
      { special_dates: [{ ...special, until: "2031-03-01" }] },
      /ends before it starts/,
    ],
  ])("refuses %s with the screen's sentence", async (_why, change, words) => {
    const res = await s.h.call("PUT", `${T}/hours`, {
      token: s.owner,
      body: { weekly: week(), timezone: "America/New_York", special_dates: [], ...change },
    });
    expect(res.status).toBe(400);
    expect(refusal(res).message).toMatch(words);
  });

  it("saves the whole set; entries from the feed stay as the feed left them", async () => {
    const before = (await s.h.call("GET", `${T}/hours`, { token: s.owner })).body;
    const feed = before.special_dates.filter((d: { source?: string }) => d.source === "feed");
    const smuggled = { ...special, date: "2031-05-05", label: "Not from the feed", source: "feed" };
    const early = { ...special, closed: false, from: "08:00", to: "13:00", label: "Closing early" };
    const res = await s.h.call("PUT", `${T}/hours`, {
      token: s.owner,
      body: {
        weekly: [0, 1, 2, 3, 4, 5, 6].map((n) => ({
          day: n,
          open: true,
          from: "00:00",
          to: "24:00",
          break_from: "12:00",
          break_to: null,
        })),
        timezone: "America/Chicago",
        special_dates: [early, smuggled],
      },
    });
    expect(res.status).toBe(200);
    expect(res.body.message).toMatch(/saved/);
    const after = (await s.h.call("GET", `${T}/hours`, { token: s.owner })).body;
    expect(after.timezone).toBe("America/Chicago");
    // half a lunch break is dropped, not refused
    expect(after.weekly.every((d: { break_from: string | null }) => d.break_from === null)).toBe(true);
    expect(after.special_dates.filter((d: { source?: string }) => d.source === "feed")).toEqual(feed);
    expect(after.special_dates.filter((d: { source?: string }) => d.source !== "feed")).toEqual([early]);
  });
});
