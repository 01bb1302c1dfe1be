import { describe, expect, it } from "vitest";
import type { MyForwardingResponse } from "../../api/forwarding";
import { formFrom, forwardE164, forwardingSummary, mySavable, numberInvalid, saveBody } from "./rules";

const mine = (over: Partial<MyForwardingResponse> = {}): MyForwardingResponse => ({
  state: "off",
  enabled: false,
  destination: null,
  extension: "102",
  detail: null,
  ...over,
});

describe("forwardE164", () => {
  it.each([
    ["ten digits with dashes", "239-555-0142", "+12395550142"],
    ["eleven digits starting with 1", "1 (239) 555-0142", "+12395550142"],
    ["a plus and the country code", "+1 239 555 0142", "+12395550142"],
    ["a seven-digit part starting with 1", "(239) 155-0142", null],
    ["an area code starting with 1", "139-555-0142", null],
    ["an area code starting with 0", "039-555-0142", null],
    ["eleven digits not starting with 1", "22395550142", null],
    ["twelve digits", "123456789012", null],
    ["nine digits", "239-555-014", null],
    ["nothing", "", null],
  ])("%s", (_why, typed, e164) => {
    expect(forwardE164(typed)).toBe(e164);
  });

  it.each([
    ["a blank box is not an error yet", "  ", false],
    ["a number on its way", "239", true],
    ["a whole number", "(239) 555-0142", false],
  ])("numberInvalid: %s", (_why, box, invalid) => {
    expect(numberInvalid(box)).toBe(invalid);
  });
});

describe("forwardingSummary", () => {
  it.each([
    [
      "applying a switch on",
      mine({ state: "applying", enabled: true, destination: "+12395550142" }),
      "Turning forwarding on",
      "The phone system has not taken the change yet, so calls still ring extension 102 as before. This usually takes a few seconds.",
      "waiting",
    ],
    [
      "applying a switch off",
      mine({ state: "applying", enabled: false }),
      "Turning forwarding off",
      "The phone system has not taken the change yet, so calls still ring extension 102 as before. This usually takes a few seconds.",
      "waiting",
    ],
    [
      "active",
      mine({ state: "active", enabled: true, destination: "+12395550142" }),
      "Your calls go to (239) 555-0142",
      "Calls to extension 102 ring (239) 555-0142 instead.",
      "ok",
    ],
    [
      "active with no number known",
      mine({ state: "active", enabled: true }),
      "Your calls go to your other number",
      "Calls to extension 102 ring your other number instead.",
      "ok",
    ],
    [
      "failed, in the service's words",
      mine({ state: "failed", detail: "The phone system refused that number." }),
      "Forwarding did not take",
      "The phone system refused that number.",
      "bad",
    ],
    [
      "failed without a word from the service",
      mine({ state: "failed", detail: null }),
      "Forwarding did not take",
      "Calls still ring extension 102.",
      "bad",
    ],
    [
      "a state of any other name is off",
      mine({ state: "paused" }),
      "Forwarding is off",
      "Calls ring extension 102 as usual.",
      "off",
    ],
  ])("%s", (_why, answer, title, line, tone) => {
    expect(forwardingSummary(answer)).toMatchObject({ title, line, tone });
  });
});

describe("Save", () => {
  const onTo0142 = mine({ state: "active", enabled: true, destination: "+12395550142" });

  it.each([
    ["nothing changed", { on: true, box: "(239) 555-0142" }, onTo0142, false, false],
    ["the same number typed another way", { on: true, box: "1-239-555-0142" }, onTo0142, false, false],
    ["another valid number", { on: true, box: "239-555-0177" }, onTo0142, false, true],
    ["another number, half typed", { on: true, box: "239-555" }, onTo0142, false, false],
    ["switched off, whatever the box holds", { on: false, box: "239" }, onTo0142, false, true],
    ["switched on with a valid number", { on: true, box: "2395550177" }, mine(), false, true],
    ["switched on with an empty box", { on: true, box: "" }, mine(), false, false],
    ["a save is running", { on: true, box: "239-555-0177" }, onTo0142, true, false],
    [
      "the number changed while the switch stays off",
      { on: false, box: "239-555-0177" },
      mine(),
      false,
      false,
    ],
  ])("%s: %s", (_why, form, held, busy, ok) => {
    expect(mySavable(form, held, busy)).toBe(ok);
  });

  it.each([
    [
      "on with a number: as typed",
      { on: true, box: "(239) 555-0177" },
      { enabled: true, destination: "(239) 555-0177" },
    ],
    ["off with an empty box", { on: false, box: "" }, { enabled: false }],
    [
      "off with a whole number: kept for next time",
      { on: false, box: "239-555-0177" },
      { enabled: false, destination: "239-555-0177" },
    ],
    [
      "off with an unfinished number hidden in the box: left behind",
      { on: false, box: "239-55" },
      { enabled: false },
    ],
  ])("sends %s", (_why, form, body) => {
    expect(saveBody(form)).toEqual(body);
  });

  it("takes an answer as the switch and the readable number", () => {
    expect(formFrom(onTo0142)).toEqual({ on: true, box: "(239) 555-0142" });
    expect(formFrom(mine())).toEqual({ on: false, box: "" });
  });
});
