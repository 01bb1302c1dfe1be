import { afterEach, describe, expect, it } from "vitest";
import { act, renderHook } from "@testing-library/react";
import { navShape, panesFor, tierFor, useWindowWidth, type Tier } from "./tiers";

describe("tierFor", () => {
  it.each([
    [0, "compact"],
    [380, "compact"],
    [639, "compact"],
    [640, "medium"],
    [1023, "medium"],
    [1024, "wide"],
    [1439, "wide"],
    [1440, "expanded"],
    [3000, "expanded"],
  ] as const)("%i px is %s", (width, tier) => {
    expect(tierFor(width)).toBe(tier);
  });
});

describe("navShape", () => {
  it.each([
    [380, "tabs"],
    [639, "tabs"],
    [640, "rail"],
    [1179, "rail"],
    // The sidebar comes before the expanded tier: the tiers decide panes, not the navigation.
    [1180, "sidebar"],
    [1439, "sidebar"],
  ])("%i px draws %s", (width, shape) => {
    expect(navShape(width)).toBe(shape);
  });
});

describe("panesFor", () => {
  it.each([
    ["compact", false, false],
    ["medium", false, false],
    ["wide", true, false],
    ["expanded", true, true],
  ] as const)("%s", (tier: Tier, listBeside, context) => {
    expect(panesFor(tier)).toEqual({ listBeside, context });
  });
});

describe("useWindowWidth", () => {
  const original = window.innerWidth;
  afterEach(() => {
    Object.defineProperty(window, "innerWidth", { configurable: true, value: original });
    delete (window as { matchMedia?: unknown }).matchMedia;
  });

  function setWidth(w: number) {
    Object.defineProperty(window, "innerWidth", { configurable: true, value: w });
  }

  it("follows the resize event", () => {
    setWidth(1500);
    const { result } = renderHook(() => tierFor(useWindowWidth()));
    expect(result.current).toBe("expanded");
    act(() => {
      setWidth(700);
      window.dispatchEvent(new Event("resize"));
    });
    expect(result.current).toBe("medium");
  });

  it("follows the threshold media queries when no resize event comes, and lets them go", () => {
    const queries: { media: string; fns: Set<() => void> }[] = [];
    window.matchMedia = ((media: string) => {
      const q = { media, fns: new Set<() => void>() };
      queries.push(q);
      return {
        media,
        matches: false,
        addEventListener: (_: string, fn: () => void) => q.fns.add(fn),
        removeEventListener: (_: string, fn: () => void) => q.fns.delete(fn),
      };
    }) as unknown as typeof window.matchMedia;

    setWidth(1500);
    const { result, unmount } = renderHook(() => tierFor(useWindowWidth()));
    expect(queries.map((q) => q.media)).toEqual([
      "(min-width: 640px)",
      "(min-width: 1024px)",
      "(min-width: 1440px)",
    ]);
    act(() => {
      setWidth(1200);
      queries[2].fns.forEach((fn) => fn());
    });
    expect(result.current).toBe("wide");
    act(() => {
      setWidth(700);
      queries[1].fns.forEach((fn) => fn());
    });
    expect(result.current).toBe("medium");
    unmount();
    expect(queries.every((q) => q.fns.size === 0)).toBe(true);
  });

  it("follows the document's size observer when nothing else reports, and disconnects it", () => {
    const observers: { fn: () => void; target?: Element; live: boolean }[] = [];
    class FakeObserver {
      entry: { fn: () => void; target?: Element; live: boolean };
      constructor(fn: () => void) {
        this.entry = { fn, live: true };
        observers.push(this.entry);
      }
      observe(target: Element) {
        this.entry.target = target;
      }
      disconnect() {
        this.entry.live = false;
      }
    }
    const original = globalThis.ResizeObserver;
    globalThis.ResizeObserver = FakeObserver as unknown as typeof ResizeObserver;
    try {
      setWidth(380);
      const { result, unmount } = renderHook(() => tierFor(useWindowWidth()));
      expect(result.current).toBe("compact");
      expect(observers[0].target).toBe(document.documentElement);
      act(() => {
        setWidth(1100);
        observers[0].fn();
      });
      expect(result.current).toBe("wide");
      unmount();
      expect(observers.every((o) => !o.live)).toBe(true);
    } finally {
      globalThis.ResizeObserver = original;
    }
  });
});
