import { describe, expect, it } from "vitest";
import {
  forwardingAnswer as answer,
  forwardingTo as to,
  HOUR,
  NUMBERS,
  SAVED,
} from "../../app/forwarding/fixtures";
import { longWhen } from "../../ui/format";
import { chosenDestination, destinationSavable, nowCard, review, reviewReady, NO_END } from "./rules";

const NOW = Date.parse("2026-01-15T16:00:00.000Z");
const until = "2026-01-15T22:00:00.000Z";
const text = (card: ReturnType<typeof nowCard>) => card.line.map((s) => s.text).join("");

describe("nowCard", () => {
  it.each([
    [
      "off",
      answer(),
      ["Calls ring here as usual", "Off", "neutral"],
      "Power out, storm, office closed? Send every call somewhere that will answer.",
    ],
    [
      "a state that claims forwarding with nothing to forward to reads as off",
      answer({ state: "on", forwarding: null }),
      ["Calls ring here as usual", "Off", "neutral"],
      "Power out, storm, office closed? Send every call somewhere that will answer.",
    ],
    [
      "turning on",
      answer({ state: "turning_on", forwarding: to({ verified_at: null }) }),
      ["Turning forwarding on", "Turning on", "info"],
      "The phone system has not taken it yet, so calls are still ringing here. This updates itself.",
    ],
    [
      "not confirmed",
      answer({
        state: "unconfirmed",
        forwarding: to({ verified_at: new Date(NOW - 3 * HOUR).toISOString() }),
      }),
      ["Forwarding cannot be confirmed", "Not confirmed", "warn"],
      "Last confirmed 3 hours ago to Coastal Answering Service. Calls are most likely still forwarded; the phone system has not answered since.",
    ],
    [
      "in force to a named destination: its number follows",
      answer({ state: "on", forwarding: to({ since: new Date(NOW - 2 * HOUR).toISOString() }) }),
      ["All calls go to Coastal Answering Service", "On", "ok"],
      "Since 2 hours ago · until you turn it off · (800) 555-0199",
    ],
    [
      "in force to a typed number with an end: the number once",
      answer({
        state: "active",
        forwarding: to({
          name: "",
          to: "+12395550177",
          since: new Date(NOW - 5 * 60_000).toISOString(),
          until,
        }),
      }),
      ["All calls go to (239) 555-0177", "On", "ok"],
      `Since 5 min ago · until ${longWhen(until)}`,
    ],
  ])("%s", (_why, held, [title, badge, tone], line) => {
    const card = nowCard(held, NOW);
    expect([card.title, card.badge, card.tone]).toEqual([title, badge, tone]);
    expect(text(card)).toBe(line);
  });

  it("puts the words that must not be missed in bold while turning on", () => {
    const card = nowCard(answer({ state: "turning_on", forwarding: to() }), NOW);
    expect(card.line.filter((s) => s.strong).map((s) => s.text)).toEqual(["still ringing here"]);
  });
});

describe("the chosen destination", () => {
  it.each([
    [
      "a saved one: its number and name",
      { typed: "", savedId: "fd-olivia" },
      { to: "+12395550190", name: "Olivia's cell" },
    ],
    [
      "a typed number: as typed, trimmed, no name",
      { typed: " 239 555 0177 ", savedId: null },
      { to: "239 555 0177", name: "" },
    ],
    ["a saved one removed meanwhile is no choice", { typed: "", savedId: "fd-gone" }, { to: "", name: "" }],
  ])("%s", (_why, choice, chosen) => {
    expect(chosenDestination(choice, SAVED)).toEqual(chosen);
  });

  it.each([
    ["a number and an end", "2395550177", NO_END, true],
    ["a number and no end any more", "2395550177", null, false],
    ["blanks for a number", "   ", NO_END, false],
  ])("review needs %s: %s", (_why, number, end, ready) => {
    expect(reviewReady(number, end)).toBe(ready);
  });
});

describe("review", () => {
  const forwardable = NUMBERS.filter((n) => n.forwardable);

  it.each([
    [
      "a saved destination until turned off, with a fax line that stays",
      { to: "+18005550199", name: " Coastal Answering Service " },
      "",
      NUMBERS,
      "2 voice numbers ring Coastal Answering Service",
      "(800) 555-0199 instead of the phones here, until you turn it off.",
      true,
    ],
    [
      "one number typed, with an end and no fax line",
      { to: "239-555-0177", name: "" },
      until,
      forwardable.slice(0, 1),
      "1 voice number ring (239) 555-0177",
      `(239) 555-0177 instead of the phones here, until ${longWhen(until)}.`,
      false,
    ],
  ])("%s", (_why, chosen, end, numbers, headline, line, fax) => {
    const r = review(chosen, end, numbers);
    expect([r.headline, r.line]).toEqual([headline, line]);
    expect(r.facts).toEqual([
      "Texts still arrive here",
      ...(fax ? ["Faxes still arrive on the fax line"] : []),
      "Voicemail is not taken while this is on",
      "Business hours are ignored until it is off",
    ]);
  });
});

describe("destinationSavable", () => {
  it.each([
    ["both fields", "Front desk", "2395550122", false, true],
    ["a blank name", "  ", "2395550122", false, false],
    ["a blank number", "Front desk", "", false, false],
    ["while a save runs", "Front desk", "2395550122", true, false],
  ])("%s: %s", (_why, name, number, busy, ok) => {
    expect(destinationSavable(name, number, busy)).toBe(ok);
  });
});
