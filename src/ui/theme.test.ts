import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetUnsavedPrefs } from "./prefs";
import { applyAppearance, followSystemTheme, readAppearance } from "./theme";
import { Icon, ICONS, installIcons, SPRITE_ID, strokeFor } from "./icons";
import { render } from "@testing-library/react";
import { createElement } from "react";

/** A system dark-mode setting that the test can flip while the window runs. */
function fakeSystem(dark: boolean) {
  const listeners = new Set<(e: MediaQueryListEvent) => void>();
  const mq = {
    matches: dark,
    media: "(prefers-color-scheme: dark)",
    addEventListener: (_: string, fn: (e: MediaQueryListEvent) => void) => listeners.add(fn),
    removeEventListener: (_: string, fn: (e: MediaQueryListEvent) => void) => listeners.delete(fn),
  };
  window.matchMedia = vi.fn(() => mq) as unknown as typeof window.matchMedia;
  return {
    set(next: boolean) {
      mq.matches = next;
      listeners.forEach((fn) => fn({ matches: next } as MediaQueryListEvent));
    },
    listeners,
  };
}

const painted = () => ({
  root: document.documentElement.classList.contains("dark"),
  body: document.body.classList.contains("dark"),
  scheme: document.documentElement.style.colorScheme,
});

describe("theme", () => {
  beforeEach(() => {
    localStorage.clear();
    resetUnsavedPrefs();
  });
  afterEach(() => {
    applyAppearance("light");
    localStorage.clear();
    vi.restoreAllMocks();
  });

  it("follows a dark system at start and turns light when the system does, without a restart", () => {
    const system = fakeSystem(true);
    followSystemTheme();
    expect(painted()).toEqual({ root: true, body: true, scheme: "dark" });
    system.set(false);
    expect(painted()).toEqual({ root: false, body: false, scheme: "light" });
    expect(readAppearance()).toBe("system");
    expect(localStorage.getItem("kd-desk-appearance")).toBeNull();
  });

  it("Dark then System while the system is light turns light at once and follows later changes", () => {
    const system = fakeSystem(false);
    applyAppearance("dark");
    expect(painted().root).toBe(true);
    system.set(false);
    expect(painted().root).toBe(true); // a chosen Dark ignores the system
    applyAppearance("system");
    expect(painted().root).toBe(false);
    system.set(true);
    expect(painted()).toEqual({ root: true, body: true, scheme: "dark" });
    applyAppearance("light");
    expect(system.listeners.size).toBe(0);
    expect(painted().root).toBe(false);
  });

  it("still applies a choice the storage refuses, for the rest of the window's life", () => {
    fakeSystem(false);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("denied");
    });
    applyAppearance("dark");
    expect(painted().root).toBe(true);
    expect(readAppearance()).toBe("dark");
  });

  it.each(["sepia", "", "DARK"])("reads a stored %j as system", (stored) => {
    localStorage.setItem("kd-desk-appearance", stored);
    expect(readAppearance()).toBe("system");
  });

  it("paints light where the system cannot be asked", () => {
    delete (window as { matchMedia?: unknown }).matchMedia;
    document.documentElement.classList.add("dark");
    followSystemTheme();
    expect(painted().root).toBe(false);
  });
});

describe("icons", () => {
  it("holds the 77 application ids, each a Lucide drawing", () => {
    const ids = Object.keys(ICONS);
    expect(ids).toHaveLength(77);
    expect(ids.every((id) => id.startsWith("i-"))).toBe(true);
    for (const svg of Object.values(ICONS)) expect(svg).toMatch(/<svg[\s\S]*<\/svg>/);
  });

  it("installs one hidden, zero-size sprite however often it is called", () => {
    installIcons();
    installIcons();
    const sprites = document.querySelectorAll(`#${SPRITE_ID}`);
    expect(sprites).toHaveLength(1);
    const sprite = sprites[0];
    expect(sprite.getAttribute("aria-hidden")).toBe("true");
    expect(sprite.getAttribute("width")).toBe("0");
    expect(sprite.querySelectorAll("symbol")).toHaveLength(77);
    const home = sprite.querySelector("symbol#i-home")!;
    expect(home.getAttribute("viewBox")).toBe("0 0 24 24");
    expect(home.querySelector("path")).not.toBeNull();
    expect(home.querySelector("svg")).toBeNull();
  });

  it.each([
    [12, 2.25],
    [14, 2],
    [16, 2],
    [18, 2],
    [20, 1.75],
    [24, 1.75],
    [32, 1.5],
  ])("draws %i px with stroke %s", (size, stroke) => {
    expect(strokeFor(size)).toBe(stroke);
  });

  it("draws the symbol, hidden from screen readers and never focusable", () => {
    const { container } = render(createElement(Icon, { id: "i-chevron", size: 12 }));
    const svg = container.querySelector("svg")!;
    expect(svg.getAttribute("aria-hidden")).toBe("true");
    expect(svg.getAttribute("focusable")).toBe("false");
    expect(svg.getAttribute("stroke-width")).toBe("2.25");
    expect(svg.querySelector("use")!.getAttribute("href")).toBe("#i-chevron");
  });
});
