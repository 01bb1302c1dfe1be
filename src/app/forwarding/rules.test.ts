import { describe, expect, it } from "vitest";
import { longWhen } from "../../ui/format";
import { forwardingAnswer as answer, forwardingTo as to, HOUR } from "./fixtures";
import { bannerRow, forwardingPhase } from "./rules";

const NOW = Date.parse("2026-01-15T16:00:00.000Z");
const until = "2026-01-15T22:00:00.000Z";

describe("forwardingPhase", () => {
  it.each([
    ["off", "off"],
    ["turning_on", "turning_on"],
    ["unconfirmed", "unconfirmed"],
    ["on", "on"],
    ["the service's own word for in force", "forwarding"],
    ["an empty word", ""],
  ])("%s", (state) => {
    const named = ["off", "turning_on", "unconfirmed"].includes(state);
    expect(forwardingPhase(state)).toBe(named ? state : "on");
  });
});

describe("bannerRow", () => {
  it.each([
    ["nothing held yet", null],
    ["off", answer({ state: "off", forwarding: to() })],
    ["a state that says on but no forwarding", answer({ state: "on", forwarding: null })],
  ])("shows nothing for %s", (_why, held) => {
    expect(bannerRow(held, NOW)).toBeNull();
  });

  it.each([
    [
      "turning on: calls still ring here",
      answer({ state: "turning_on", forwarding: to({ verified_at: null }) }),
      {
        icon: "i-refresh",
        first: "Turning forwarding on — calls still ring here",
        second: "Updates itself.",
      },
    ],
    [
      "not confirmed, with the age of the last confirmation",
      answer({
        state: "unconfirmed",
        forwarding: to({ verified_at: new Date(NOW - 2 * HOUR).toISOString() }),
      }),
      {
        icon: "i-alert",
        first: "Calls should be going to Coastal Answering Service",
        second: "Not confirmed since 2 hours ago.",
      },
    ],
    [
      "not confirmed and never confirmed reads Never, not a time",
      answer({ state: "unconfirmed", forwarding: to({ verified_at: null }) }),
      {
        icon: "i-alert",
        first: "Calls should be going to Coastal Answering Service",
        second: "Not confirmed since Never.",
      },
    ],
    [
      "in force with no end",
      answer({ state: "on", forwarding: to({ since: new Date(NOW - 3 * 60_000).toISOString() }) }),
      {
        icon: "i-forward",
        first: "All calls are going to Coastal Answering Service",
        second: "Since 3 min ago · until you turn it off",
      },
    ],
    [
      "in force under the service's own word, to a typed number, with an end",
      answer({
        state: "forwarding",
        forwarding: to({ name: "  ", to: "+12395550177", since: new Date(NOW - HOUR).toISOString(), until }),
      }),
      {
        icon: "i-forward",
        first: "All calls are going to (239) 555-0177",
        second: `Since 1 hour ago · until ${longWhen(until)}`,
      },
    ],
  ])("%s", (_why, held, row) => {
    expect(bannerRow(held, NOW)).toEqual(row);
  });
});
