import { useEffect, useRef } from "react";

/**
 * Marks a scroll box with whether more lies past either end (`data-more-start`, `data-more-end`),
 * so the stylesheet can fade that edge (`data-cue="y"` or `"x"` in components.css). A list cut at
 * the fold with its scroll bar hidden otherwise looks complete, and what lies below is never found.
 */
export function useScrollCue<T extends HTMLElement>(axis: "x" | "y" = "y") {
  const ref = useRef<T>(null);
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    el.dataset.cue = axis;
    const update = () => {
      const start = axis === "y" ? el.scrollTop : Math.abs(el.scrollLeft);
      const size = axis === "y" ? el.clientHeight : el.clientWidth;
      const total = axis === "y" ? el.scrollHeight : el.scrollWidth;
      // A pixel of slack: fractional layouts leave a sliver that is not worth a fade.
      toggle(el, "moreStart", start > 1);
      toggle(el, "moreEnd", start + size < total - 1);
    };
    update();
    el.addEventListener("scroll", update, { passive: true });
    const undo: (() => void)[] = [() => el.removeEventListener("scroll", update)];
    if (typeof ResizeObserver !== "undefined") {
      const ro = new ResizeObserver(update);
      ro.observe(el);
      undo.push(() => ro.disconnect());
    }
    if (typeof MutationObserver !== "undefined") {
      // Items coming and going change what overflows without changing the box's own size.
      const mo = new MutationObserver(update);
      mo.observe(el, { childList: true, subtree: true });
      undo.push(() => mo.disconnect());
    }
    return () => undo.forEach((fn) => fn());
  }, [axis]);
  return ref;
}

function toggle(el: HTMLElement, key: "moreStart" | "moreEnd", on: boolean) {
  if (on) el.dataset[key] = "";
  else delete el.dataset[key];
}
