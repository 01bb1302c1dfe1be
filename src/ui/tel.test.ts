import { describe, expect, it } from "vitest";
import { displayNumber, isNorthAmerican, parseTelLink, tail10 } from "./tel";

describe("parseTelLink", () => {
  it.each([
    [
      "a North American number with a plus",
      "tel:+1 (555) 010-0199",
      { dial: "+15550100199", display: "(555) 010-0199" },
    ],
    ["callto with slashes", "callto://5550100199", { dial: "5550100199", display: "(555) 010-0199" }],
    [
      "ten digits after a foreign plus stay as written",
      "tel:+5550100199",
      { dial: "+5550100199", display: "+5550100199" },
    ],
    ["an extension is dropped", "tel:555-0100;ext=12", { dial: "5550100", display: "5550100" }],
    [
      "a phone context is dropped",
      "tel:5550100;phone-context=example.com",
      { dial: "5550100", display: "5550100" },
    ],
    ["a query is dropped", "tel:5550100?body=hi", { dial: "5550100", display: "5550100" }],
    ["a fragment is dropped", "tel:5550100#x", { dial: "5550100", display: "5550100" }],
    ["the scheme in any case", "TEL:911", { dial: "911", display: "911" }],
    ["callto in any case, no slashes", "CallTo:911", { dial: "911", display: "911" }],
    ["blanks around the link", "  tel:911 \n", { dial: "911", display: "911" }],
    [
      "percent-encoded separators",
      "tel:%2B1%20555%20010%200199",
      { dial: "+15550100199", display: "(555) 010-0199" },
    ],
    ["dots as separators", "tel:555.010.0199", { dial: "5550100199", display: "(555) 010-0199" }],
    ["15 digits", "tel:123456789012345", { dial: "123456789012345", display: "123456789012345" }],
    ["a UK number", "tel:+44 20 7946 0958", { dial: "+442079460958", display: "+442079460958" }],
  ])("%s", (_name, link, target) => {
    expect(parseTelLink(link)).toEqual(target);
  });

  it.each([
    ["fewer than 3 digits", "tel:12"],
    ["more than 15 digits", "tel:1234567890123456"],
    ["letters", "tel:555-CALL-NOW"],
    ["a malformed percent-encoding", "tel:555%E0%A4%A"],
    ["a lone percent", "tel:555%"],
    ["an address of the web scheme", "https://example.com/tel:5550100"],
    ["a script", "tel:<script>alert(1)</script>"],
    ["two plus signs", "tel:++15550100199"],
    ["a plus in the middle", "tel:555+0100"],
    ["an empty number", "tel:"],
    ["no scheme", "5550100199"],
    ["a scheme that only starts alike", "telnet:5550100"],
    ["not text", 5550100199],
    ["nothing", null],
  ])("%s gives none", (_name, link) => {
    expect(parseTelLink(link)).toBeNull();
  });
});

describe("displayNumber", () => {
  it.each([
    ["ten digits without a plus", "5550100199", "(555) 010-0199"],
    ["eleven starting with 1", "15550100199", "(555) 010-0199"],
    ["eleven starting with 1 after a plus", "+15550100199", "(555) 010-0199"],
    ["ten digits after a foreign plus", "+5550100199", "+5550100199"],
    ["eleven not starting with 1", "25550100199", "25550100199"],
    ["seven digits", "5550100", "5550100"],
    ["text that is not digits", "555-0100", "555-0100"],
    ["empty", "", ""],
  ])("%s", (_name, dial, shown) => {
    expect(displayNumber(dial)).toBe(shown);
  });
});

describe("tail10 and isNorthAmerican", () => {
  it.each([
    ["+1 (239) 555-0142", "2395550142", true, "eleven digits starting with 1"],
    ["239.555.0142", "2395550142", true, "ten digits, no plus"],
    ["+2395550142", "2395550142", false, "ten digits after a plus are a foreign number"],
    ["+44 20 7946 0018", "2079460018", false, "a United Kingdom number"],
    ["204", "204", false, "an extension"],
    ["", "", false, "nothing"],
    ["call me", "", false, "no digits"],
  ])("%j → %s, %s (%s)", (input, tail, na) => {
    expect(tail10(input)).toBe(tail);
    expect(isNorthAmerican(input)).toBe(na);
  });
});
