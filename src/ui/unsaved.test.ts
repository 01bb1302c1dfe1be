import { afterEach, describe, expect, it } from "vitest";
import { act, render } from "@testing-library/react";
import { createElement } from "react";
import {
  audioPlaying,
  registerUnsaved,
  trackMedia,
  unsavedChangesPresent,
  unsentTextPresent,
  useUnsavedChanges,
  workAtRisk,
} from "./unsaved";

afterEach(() => {
  document.body.innerHTML = "";
});

function page(html: string): Document {
  document.body.innerHTML = html;
  return document;
}

function setPlaying(media: HTMLMediaElement, playing: boolean): void {
  Object.defineProperty(media, "paused", { configurable: true, get: () => !playing });
}

describe("unsentTextPresent", () => {
  it.each([
    ["a draft in a message box", `<textarea>See you at 3</textarea>`, true],
    ["a text input", `<input type="text" value="Ana">`, true],
    ["an input of no declared type", `<input value="Ana">`, true],
    ["a filled search box", `<input type="search" value="smith">`, true],
    ["type written in capitals", `<input type="TEXT" value="Ana">`, true],
    ["only blanks", `<textarea>   \n  </textarea><input value="  ">`, false],
    ["empty boxes", `<textarea></textarea><input type="text">`, false],
    ["a hidden panel", `<div hidden><textarea>draft</textarea></div>`, false],
    ["a box not displayed", `<div style="display:none"><input value="draft"></div>`, false],
    [
      "a box merely invisible still takes part in layout",
      `<input style="visibility:hidden" value="x">`,
      true,
    ],
    ["a checkbox", `<input type="checkbox" value="on" checked>`, false],
    ["a hidden field", `<input type="hidden" value="token">`, false],
    ["a number field", `<input type="number" value="3">`, false],
  ])("%s", (_why, html, expected) => {
    expect(unsentTextPresent(page(html))).toBe(expected);
  });

  it("follows what is typed, not what the page first held", () => {
    const doc = page(`<textarea></textarea>`);
    const box = doc.querySelector("textarea")!;
    box.value = "half a sentence";
    expect(unsentTextPresent(doc)).toBe(true);
    box.value = "";
    expect(unsentTextPresent(doc)).toBe(false);
  });
});

describe("audioPlaying", () => {
  it("sees audio in the page only while it plays", () => {
    const doc = page(`<audio></audio>`);
    const audio = doc.querySelector("audio")!;
    expect(audioPlaying(doc)).toBe(false);
    setPlaying(audio, true);
    expect(audioPlaying(doc)).toBe(true);
  });

  it("sees a player's audio made outside the page while it is tracked", () => {
    const doc = page("");
    const audio = new Audio();
    setPlaying(audio, true);
    expect(audioPlaying(doc)).toBe(false);
    const untrack = trackMedia(audio);
    expect(audioPlaying(doc)).toBe(true);
    setPlaying(audio, false);
    expect(audioPlaying(doc)).toBe(false);
    setPlaying(audio, true);
    untrack();
    expect(audioPlaying(doc)).toBe(false);
  });
});

describe("unsaved changes", () => {
  it("holds while any screen is registered; each withdraws only itself, once", () => {
    const doc = page("");
    const form = registerUnsaved();
    const dialog = registerUnsaved();
    expect(workAtRisk(doc)).toBe(true);
    form();
    form();
    expect(unsavedChangesPresent()).toBe(true);
    dialog();
    expect(unsavedChangesPresent()).toBe(false);
    expect(workAtRisk(doc)).toBe(false);
  });

  it("the hook registers while dirty and withdraws when clean or gone", () => {
    function Editor({ dirty }: { dirty: boolean }) {
      useUnsavedChanges(dirty);
      return null;
    }
    const view = render(createElement(Editor, { dirty: false }));
    expect(unsavedChangesPresent()).toBe(false);
    act(() => view.rerender(createElement(Editor, { dirty: true })));
    expect(unsavedChangesPresent()).toBe(true);
    act(() => view.rerender(createElement(Editor, { dirty: false })));
    expect(unsavedChangesPresent()).toBe(false);
    act(() => view.rerender(createElement(Editor, { dirty: true })));
    view.unmount();
    expect(unsavedChangesPresent()).toBe(false);
  });

  it("any kind of held work is reason enough to wait", () => {
    expect(workAtRisk(page(`<textarea>draft</textarea>`))).toBe(true);
    const doc = page(`<audio></audio>`);
    setPlaying(doc.querySelector("audio")!, true);
    expect(workAtRisk(doc)).toBe(true);
    expect(workAtRisk(page(`<p>nothing</p>`))).toBe(false);
  });
});
