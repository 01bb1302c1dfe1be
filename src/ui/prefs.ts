import { useCallback, useSyncExternalStore } from "react";

/**
 * Per-computer choices, kept in the web view's local storage. A locked-down profile may refuse
 * storage altogether: reads then answer the default and a refused write is remembered only in
 * memory, so a toggle still works until the window closes.
 */

export const PREF_KEYS = {
  notifications: "kd-desk-notifications",
  keepOnTop: "kd-desk-keep-on-top",
  rail: "kd-desk-rail",
  appearance: "kd-desk-appearance",
  messagingMode: "kd-desk-messaging-mode",
  contactsScope: "kd-desk-contacts-scope",
  summaryLang: "kd-desk-summary-lang",
  calView: "kd-desk-cal-view",
  calDensity: "kd-desk-cal-density",
} as const;

/** The key under which a list remembers its rows per page. */
export const rowsKey = (listId: string): string => `kd-rows:${listId}`;

// Values whose write the storage refused; they win over storage for the rest of the window's life.
const unsaved = new Map<string, string>();
const listeners = new Map<string, Set<() => void>>();

function storage(): Storage | null {
  // Merely touching `localStorage` throws in some locked-down profiles.
  return typeof window === "undefined" ? null : window.localStorage;
}

function readRaw(key: string): string | null {
  if (unsaved.has(key)) return unsaved.get(key)!;
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** The stored value when it is one of `allowed`, else the default. */
export function readPref<T extends string>(key: string, allowed: readonly T[], fallback: T): T {
  const raw = readRaw(key);
  return raw !== null && (allowed as readonly string[]).includes(raw) ? (raw as T) : fallback;
}

/** Stores a choice; a refused write is kept in memory instead, never thrown. */
export function writePref(key: string, value: string): void {
  try {
    const s = storage();
    if (!s) throw new Error("no storage");
    s.setItem(key, value);
    unsaved.delete(key);
  } catch {
    unsaved.set(key, value);
  }
  for (const fn of [...(listeners.get(key) ?? [])]) fn();
}

/** Calls `fn` whenever `writePref` changes `key`; returns the unsubscribe. */
export function onPref(key: string, fn: () => void): () => void {
  let set = listeners.get(key);
  if (!set) listeners.set(key, (set = new Set()));
  set.add(fn);
  return () => {
    set.delete(fn);
  };
}

/** A preference as React state: the current value and a setter that stores it. */
export function usePref<T extends string>(
  key: string,
  allowed: readonly T[],
  fallback: T,
): [T, (value: T) => void] {
  const subscribe = useCallback((fn: () => void) => onPref(key, fn), [key]);
  const value = useSyncExternalStore(
    subscribe,
    () => readPref(key, allowed, fallback),
    () => fallback,
  );
  const set = useCallback((v: T) => writePref(key, v), [key]);
  return [value, set];
}

export const ON_OFF = ["on", "off"] as const;
const onOff = (on: boolean) => (on ? "on" : "off");

export const notificationsOn = (): boolean => readPref(PREF_KEYS.notifications, ON_OFF, "on") === "on";
export const setNotificationsOn = (on: boolean): void => writePref(PREF_KEYS.notifications, onOff(on));

export const keepOnTop = (): boolean => readPref(PREF_KEYS.keepOnTop, ON_OFF, "off") === "on";
export const setKeepOnTop = (on: boolean): void => writePref(PREF_KEYS.keepOnTop, onOff(on));

export const sidebarFolded = (): boolean => readPref(PREF_KEYS.rail, ON_OFF, "off") === "on";
export const setSidebarFolded = (on: boolean): void => writePref(PREF_KEYS.rail, onOff(on));

/** Test hook: forget values held only in memory. */
export function resetUnsavedPrefs(): void {
  unsaved.clear();
}
