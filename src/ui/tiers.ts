import { useSyncExternalStore } from "react";

/**
 * More width buys panes that were not there before, never bigger cards or type. Each threshold is
 * where that tier's panes fit at their minimum sizes with room to spare.
 */
export type Tier = "compact" | "medium" | "wide" | "expanded";
export type NavShape = "tabs" | "rail" | "sidebar";

export interface PaneSet {
  /** Whether the list stays beside the detail; otherwise they replace each other. */
  listBeside: boolean;
  /** Whether a context pane fits to the right of the detail. */
  context: boolean;
}

export const TIER_FROM: Record<Tier, number> = { compact: 0, medium: 640, wide: 1024, expanded: 1440 };

/** Pane minimums, in CSS pixels. */
export const PANE_MIN = { rail: 56, sidebar: 240, list: 260, detail: 400, context: 260 } as const;

export function tierFor(width: number): Tier {
  if (width >= TIER_FROM.expanded) return "expanded";
  if (width >= TIER_FROM.wide) return "wide";
  if (width >= TIER_FROM.medium) return "medium";
  return "compact";
}

/**
 * The named sidebar starts at the web console's desktop breakpoint rather than at the expanded
 * tier, so the window and the console change shape at the same width; the tiers still decide the
 * panes. The rail starts with the medium tier.
 */
export const SIDEBAR_FROM = 1180;

export function navShape(width: number): NavShape {
  if (width >= SIDEBAR_FROM) return "sidebar";
  return width >= TIER_FROM.medium ? "rail" : "tabs";
}

const PANES: Record<Tier, PaneSet> = {
  compact: { listBeside: false, context: false },
  medium: { listBeside: false, context: false },
  wide: { listBeside: true, context: false },
  expanded: { listBeside: true, context: true },
};

export function panesFor(tier: Tier): PaneSet {
  return PANES[tier];
}

const NO_WINDOW_WIDTH = 1024;

function readWidth(): number {
  return typeof window === "undefined" ? NO_WINDOW_WIDTH : window.innerWidth;
}

/**
 * Three sources report width changes because none alone proved reliable in the web view: the resize
 * event, a size observer on the document element, and one media query per tier threshold.
 */
export function subscribeWidth(notify: () => void): () => void {
  if (typeof window === "undefined") return () => {};
  const undo: (() => void)[] = [];

  window.addEventListener("resize", notify);
  undo.push(() => window.removeEventListener("resize", notify));

  if (typeof ResizeObserver !== "undefined") {
    const ro = new ResizeObserver(() => notify());
    ro.observe(document.documentElement);
    undo.push(() => ro.disconnect());
  }

  if (typeof window.matchMedia === "function") {
    for (const from of [TIER_FROM.medium, TIER_FROM.wide, TIER_FROM.expanded]) {
      const mq = window.matchMedia(`(min-width: ${from}px)`);
      if (typeof mq.addEventListener === "function") {
        mq.addEventListener("change", notify);
        undo.push(() => mq.removeEventListener("change", notify));
      } else {
        mq.addListener(notify);
        undo.push(() => mq.removeListener(notify));
      }
    }
  }

  return () => undo.forEach((fn) => fn());
}

/** The live window width, from which every adaptive decision is made. */
export function useWindowWidth(): number {
  return useSyncExternalStore(subscribeWidth, readWidth, () => NO_WINDOW_WIDTH);
}

/** The tier of the live window width. */
export function useTier(): Tier {
  return tierFor(useWindowWidth());
}
