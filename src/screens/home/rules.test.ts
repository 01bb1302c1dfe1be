import { describe, expect, it } from "vitest";
import type { BadgesResponse, HomeResponse } from "../../api/live";
import { homeTiles, needsLook } from "./rules";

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
