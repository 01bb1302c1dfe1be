import { describe, expect, it } from "vitest";
import { greeting, WORDS } from "./fixtures";
import { fillWords, greetingBody, greetingChanged, greetingSavable, shownMode } from "./rules";

const standard = greeting();
const own = greeting({ mode: "text", text: WORDS, state: "active" });

describe("what is shown and whether it changed", () => {
  it.each([
    ["nothing chosen shows the saved mode", null, own, "text"],
    ["the person's choice wins", "standard", own, "standard"],
  ] as const)("%s", (_why, choice, held, mode) => {
    expect(shownMode(choice, held)).toBe(mode);
  });

  it.each([
    ["own words chosen over the standard greeting, box empty", "text", "", standard, true, false],
    ["own words chosen over the standard greeting, only spaces", "text", "   ", standard, true, false],
    ["own words chosen over the standard greeting, words typed", "text", WORDS, standard, true, true],
    ["the saved words with spaces around them", "text", `  ${WORDS}\n`, own, false, false],
    ["the saved words, edited", "text", `${WORDS} Thanks!`, own, true, true],
    ["back to standard from own words", "standard", WORDS, own, true, true],
    ["standard, as saved", "standard", "", standard, false, false],
    [
      "saved own words with no text on record count as empty",
      "text",
      "",
      greeting({ mode: "text" }),
      false,
      false,
    ],
  ] as const)("%s: changed %s, savable %s", (_why, mode, words, held, changed, savable) => {
    expect(greetingChanged(mode, words, held)).toBe(changed);
    expect(greetingSavable(mode, words, held, false)).toBe(savable);
    expect(greetingSavable(mode, words, held, true)).toBe(false);
  });
});

describe("what Save sends", () => {
  it.each([
    ["own words, trimmed", "text", `  ${WORDS} `, { mode: "text", text: WORDS }],
    ["standard sends no words, whatever the box holds", "standard", WORDS, { mode: "standard", text: null }],
  ] as const)("%s", (_why, mode, words, body) => {
    expect(greetingBody(mode, words)).toEqual(body);
  });
});

describe("fillWords", () => {
  it.each([
    ["an empty box takes the saved words", "", own, WORDS],
    ["a box being typed in is never overwritten", "Hi, you've", own, "Hi, you've"],
    ["nothing saved leaves the box empty", "", standard, ""],
  ])("%s", (_why, box, held, words) => {
    expect(fillWords(box, held)).toBe(words);
  });
});
