import "./styles/index.css";
import { PREF_KEYS, readPref, usePref, writePref } from "./prefs";

/**
 * Light and dark are classes on the document, not media queries, so the application decides; the
 * default follows the system's own setting.
 */
export type Appearance = "light" | "dark" | "system";
export const APPEARANCES: readonly Appearance[] = ["light", "dark", "system"];

const DARK_QUERY = "(prefers-color-scheme: dark)";

let stopFollowing: (() => void) | null = null;

export function readAppearance(): Appearance {
  return readPref(PREF_KEYS.appearance, APPEARANCES, "system");
}

/** The stored appearance as React state; it changes with every `applyAppearance`. */
export function useAppearance(): Appearance {
  return usePref(PREF_KEYS.appearance, APPEARANCES, "system")[0];
}

/** The only place that touches the `dark` class. */
function paint(dark: boolean): void {
  const root = document.documentElement;
  root.classList.toggle("dark", dark);
  document.body?.classList.toggle("dark", dark);
  // Native scrollbars and form controls follow the colour scheme, not the class.
  root.style.colorScheme = dark ? "dark" : "light";
}

function systemQuery(): MediaQueryList | null {
  return typeof window.matchMedia === "function" ? window.matchMedia(DARK_QUERY) : null;
}

function show(mode: Appearance): void {
  stopFollowing?.();
  stopFollowing = null;
  if (mode !== "system") {
    paint(mode === "dark");
    return;
  }
  const mq = systemQuery();
  paint(mq?.matches ?? false);
  if (!mq) return;
  const onChange = (e: MediaQueryListEvent) => paint(e.matches);
  mq.addEventListener("change", onChange);
  stopFollowing = () => mq.removeEventListener("change", onChange);
}

/**
 * Stores and paints a choice. A refused write is survivable (the choice lasts until the window
 * closes); not painting would not be.
 */
export function applyAppearance(mode: Appearance): void {
  writePref(PREF_KEYS.appearance, mode);
  show(mode);
}

/** At start: paint the stored choice, which is `system` for anybody who never chose. */
export function followSystemTheme(): void {
  show(readAppearance());
}
