import { useEffect, useRef } from "react";

const visible = () => typeof document === "undefined" || document.visibilityState === "visible";

/**
 * Calls `fn` every `ms` while the window is visible (or always, with `whenHidden`); `null` stops it.
 * The latest `fn` is called, so a redraw never restarts the beat.
 */
export function useEvery(fn: () => void, ms: number | null, { whenHidden = false } = {}): void {
  const latest = useRef(fn);
  useEffect(() => {
    latest.current = fn;
  });
  useEffect(() => {
    if (ms === null) return;
    const timer = setInterval(() => {
      if (whenHidden || visible()) latest.current();
    }, ms);
    return () => clearInterval(timer);
  }, [ms, whenHidden]);
}

/** Calls `fn` when the window takes focus or becomes visible again. */
export function useOnWake(fn: () => void, enabled = true): void {
  const latest = useRef(fn);
  useEffect(() => {
    latest.current = fn;
  });
  useEffect(() => {
    if (!enabled) return;
    const wake = () => {
      if (visible()) latest.current();
    };
    window.addEventListener("focus", wake);
    document.addEventListener("visibilitychange", wake);
    return () => {
      window.removeEventListener("focus", wake);
      document.removeEventListener("visibilitychange", wake);
    };
  }, [enabled]);
}
