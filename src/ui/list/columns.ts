import { useLayoutEffect, useState, type RefObject } from "react";

/** A table column as the fitting sees it. */
export interface FitColumn<K extends string> {
  key: K;
  /** Its width in CSS pixels, padding included; for the one column that takes the rest, its least. */
  width: number;
  /**
   * When it gives way: columns with a number drop out lowest first while the table is wider than
   * its box; a column without one always stays.
   */
  drop?: number;
}

/**
 * The columns a box of `available` pixels shows: every column when they fit, else the ones that
 * can go drop out in their order until the rest fit, so no column is ever cut. An unmeasured box
 * (0) shows every column.
 */
export function fitColumns<K extends string>(available: number, columns: readonly FitColumn<K>[]): Set<K> {
  const shown = new Set(columns.map((c) => c.key));
  if (!(available > 0)) return shown;
  let need = columns.reduce((sum, c) => sum + c.width, 0);
  const droppable = columns.filter((c) => c.drop !== undefined).sort((a, b) => a.drop! - b.drop!);
  for (const c of droppable) {
    if (need <= available) break;
    shown.delete(c.key);
    need -= c.width;
  }
  return shown;
}

/**
 * The inner width of a box (without its border or scroll bar), followed as it changes: the width
 * a table inside it really has, whatever the window, the navigation or an open pane leave it.
 */
export function useInnerWidth(box: RefObject<HTMLElement | null>): number {
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    const read = () => setWidth(el.clientWidth);
    read();
    if (typeof ResizeObserver === "undefined") return;
    const ro = new ResizeObserver(read);
    ro.observe(el);
    return () => ro.disconnect();
  }, [box]);
  return width;
}
