import { TIER_FROM } from "./tiers";

/** How a list with an openable item is laid out at a width. */
export type ListLayout = "table" | "rows" | "beside" | "detail";

/**
 * The width rules of the call screens (Calls, call detail, Voicemail): a table from 640 px with
 * nothing open; the narrowed row list beside the open item from 1024 px, where a list and a detail
 * both fit at their minimums; below that the open item alone, with a way back.
 */
export function listLayout(width: number, open: boolean): ListLayout {
  if (!open) return width >= TIER_FROM.medium ? "table" : "rows";
  return width >= TIER_FROM.wide ? "beside" : "detail";
}
