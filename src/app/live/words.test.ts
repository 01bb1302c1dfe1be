import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BadgesResponse, HomeResponse, NeedsItem } from "../../api/live";
import { clock } from "../../ui/format";
import {
  destinationFor,
  displayWho,
  homeTiles,
  isNamed,
  longWhen,
  looksLikeNumber,
  needsLook,
  when,
} from "./words";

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

describe("destinationFor", () => {
  const item = (kind: string, extra: Partial<NeedsItem> = {}): NeedsItem => ({
    kind,
    id: "42",
    who: "Dana Reyes",
    detail: "",
    ...extra,
  });
  it.each([
    ["voicemail with a Voicemail area", item("voicemail"), true, { area: "voicemail", callId: "42" }],
    ["voicemail without one opens Calls", item("voicemail"), false, { area: "calls", callId: "42" }],
    ["unanswered call", item("unanswered_call"), true, { area: "calls", callId: "42" }],
    [
      "a named text opens on its number, not the name",
      item("message_in", { number: "+15550100199" }),
      true,
      { area: "messages", mode: "messages", number: "+15550100199" },
    ],
    [
      "a text without a number opens on who",
      item("message_failed", { who: "+15550100100" }),
      true,
      { area: "messages", mode: "messages", number: "+15550100100" },
    ],
    ["team chat", item("chat_unread"), true, { area: "messages", mode: "chat", threadId: "42" }],
    ["fax in", item("fax_in"), true, { area: "faxes", faxId: "42" }],
    ["fax failed", item("fax_failed"), true, { area: "faxes", faxId: "42" }],
    ["an unknown kind", item("hologram"), true, { area: "calls", callId: "42" }],
  ])("%s", (_name, it_, hasVoicemail, expected) => {
    expect(destinationFor(it_, hasVoicemail)).toEqual(expected);
  });
});

describe("needsLook", () => {
  it("draws an unknown kind as a grey alert, and does not trip over inherited names", () => {
    expect(needsLook("voicemail")).toEqual({ icon: "i-voicemail", tone: "warn" });
    expect(needsLook("hologram")).toEqual({ icon: "i-alert", tone: "neutral" });
    expect(needsLook("constructor")).toEqual({ icon: "i-alert", tone: "neutral" });
  });
});

describe("homeTiles", () => {
  const today = { calls: 14, received: "11", unanswered: 2, message_left: 0 };
  const badges: BadgesResponse = {
    total: 5,
    sms: 2,
    chat: 1,
    voicemail: 3,
    can: { voicemail: true, sms: true, chat: true },
  };
  const home = (extra: Partial<HomeResponse>): HomeResponse => ({ needs: [], ...extra });
  const labels = (tiles: ReturnType<typeof homeTiles>) => tiles.map((t) => t.label);

  it("an administrator sees the business's day and never the personal figures", () => {
    const tiles = homeTiles(home({ today, calls_scope: "business" }), badges);
    expect(tiles).toEqual([
      { label: "Calls today", value: "14", sub: "11 received", area: "calls" },
      { label: "Unanswered", value: "2", sub: "today", tone: "err", area: "calls" },
      { label: "Voicemails", value: "0", sub: "left today", tone: undefined, area: "voicemail" },
    ]);
  });

  it("own scope sees the personal figures even when today is present", () => {
    expect(labels(homeTiles(home({ today, calls_scope: "own" }), badges))).toEqual([
      "Voicemail",
      "Texts",
      "Team Chat",
    ]);
  });

  it.each([
    ["no can map: Voicemail and Team Chat, not Texts", undefined, ["Voicemail", "Team Chat"]],
    ["sms allowed", { sms: true }, ["Voicemail", "Texts", "Team Chat"]],
    ["voicemail and chat refused", { voicemail: false, chat: false, sms: true }, ["Texts"]],
  ])("%s", (_name, can, expected) => {
    expect(labels(homeTiles(home({}), { ...badges, can }))).toEqual(expected);
  });

  it("personal figures colour only what is waiting", () => {
    const tiles = homeTiles(home({}), { voicemail: 0, sms: 4, chat: 0, can: { sms: true } });
    expect(tiles.map((t) => [t.label, t.value, t.tone, t.area])).toEqual([
      ["Voicemail", "0", undefined, "voicemail"],
      ["Texts", "4", "info", "messages"],
      ["Team Chat", "0", undefined, "messages"],
    ]);
  });

  it("no badges and no day: no personal figures, only phones", () => {
    expect(homeTiles(home({}), null)).toEqual([]);
    expect(labels(homeTiles(home({ phones: { registered: 1, total: 1 } }), null))).toEqual(["Phones online"]);
  });

  it.each([
    ["3 of 4, none stale or unseen", { registered: 3, total: 4 }, "3 / 4", "1 offline", "warn"],
    ["4 of 4", { registered: 4, total: 4 }, "4 / 4", "all online", "ok"],
    [
      "a stale phone goes before an unseen one",
      { registered: 2, total: 4, not_checked_recently: 1, never_seen: 1 },
      "2 / 4",
      "1 not checked recently",
      "warn",
    ],
    [
      "never registered",
      { registered: "3", total: "4", never_seen: "1" },
      "3 / 4",
      "1 never registered",
      "warn",
    ],
    ["missing fields count as 0", {}, "0 / 0", "all online", "ok"],
  ])("phones: %s", (_name, phones, value, sub, tone) => {
    const tile = homeTiles(home({ phones }), null).at(-1)!;
    expect(tile).toEqual({ label: "Phones online", value, sub, tone, area: "devices" });
  });
});
