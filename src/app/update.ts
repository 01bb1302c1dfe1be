/**
 * The window's update state and its schedule. The host looks, fetches, verifies the signature
 * and installs; this store decides when, and what a person is told. A background look is not
 * news: it never shows `checking` and a failure of it changes nothing on screen.
 */
import { useSyncExternalStore } from "react";
import { bridge, type FoundUpdate } from "../platform/bridge";
import { ListenerSet } from "../platform/listeners";
import { workAtRisk } from "../ui/unsaved";

export type UpdateState =
  | { phase: "idle" }
  | { phase: "checking" }
  | { phase: "current"; at: number }
  | { phase: "downloading"; version: string }
  | { phase: "ready"; version: string; notes: string | null }
  | { phase: "installing"; version: string }
  | { phase: "failed"; message: string; at: number };

export const FIRST_CHECK_MS = 60_000;
export const CHECK_EVERY_MS = 1_800_000;
export const IDLE_BEFORE_INSTALL_MS = 300_000;
export const QUIET_LOOK_MS = 60_000;

export interface UpdateTimings {
  firstCheckMs: number;
  checkEveryMs: number;
  idleBeforeInstallMs: number;
  quietLookMs: number;
}

export const DEFAULT_TIMINGS: UpdateTimings = {
  firstCheckMs: FIRST_CHECK_MS,
  checkEveryMs: CHECK_EVERY_MS,
  idleBeforeInstallMs: IDLE_BEFORE_INSTALL_MS,
  quietLookMs: QUIET_LOOK_MS,
};

/** For a demonstration build only (VITE_UPDATE_DEMO=1 when the UI is built): minutes become seconds. */
export const DEMO_TIMINGS: UpdateTimings = {
  firstCheckMs: 5_000,
  checkEveryMs: 120_000,
  idleBeforeInstallMs: 10_000,
  quietLookMs: 2_000,
};

/** Read once, when the UI is built; a running window cannot be talked into other timings. */
export const UPDATE_TIMINGS: UpdateTimings =
  import.meta.env.VITE_UPDATE_DEMO === "1" ? DEMO_TIMINGS : DEFAULT_TIMINGS;

export const SIGNATURE_SENTENCE =
  "An update was found, but it was not signed by Velmaro, so it was not installed. Tell your provider if this keeps happening.";
export const UNREACHABLE_SENTENCE = "Couldn't reach the update service. Check the connection and try again.";
export const FALLBACK_SENTENCE = "Couldn't check for updates just now. Try again in a while.";

function errorText(error: unknown): string {
  if (error === null || error === undefined) return "";
  if (typeof error === "string") return error;
  const message = (error as { message?: unknown }).message;
  if (typeof message === "string") return message;
  return String(error);
}

/** The sentence a person is shown for a failed look or install. */
export function updateFailure(error: unknown): string {
  const text = errorText(error);
  if (/signature/i.test(text)) return SIGNATURE_SENTENCE;
  if (/network|connect|dns|fetch|request|timed? ?out/i.test(text)) return UNREACHABLE_SENTENCE;
  return FALLBACK_SENTENCE;
}

/**
 * Whether a ready update may install itself now: nothing would be lost (`workHeld` covers unsent
 * words, unsaved changes and playing audio) and the window has been left alone long enough.
 */
export function quietEnough(
  now: number,
  lastInput: number,
  workHeld: boolean,
  idleMs: number = IDLE_BEFORE_INSTALL_MS,
): boolean {
  return !workHeld && now - lastInput >= idleMs;
}

/** The part of the host bridge the store uses. */
export interface UpdaterPort {
  readonly available: boolean;
  check(): Promise<FoundUpdate | null>;
}

export interface UpdateStoreOptions {
  updater: UpdaterPort;
  now?: () => number;
  timings?: UpdateTimings;
  /** Whether a restart now would lose something on screen. */
  workHeld?: () => boolean;
  /** Where touches are heard. */
  touches?: EventTarget;
}

const TOUCHES = ["pointerdown", "keydown", "wheel"] as const;

export type UpdateStore = ReturnType<typeof createUpdateStore>;

export function createUpdateStore(options: UpdateStoreOptions) {
  const updater = options.updater;
  const now = options.now ?? (() => Date.now());
  const timings = options.timings ?? DEFAULT_TIMINGS;
  const workHeld = options.workHeld ?? (() => workAtRisk());
  const touches = options.touches ?? globalThis;

  let state: UpdateState = { phase: "idle" };
  let downloaded: FoundUpdate | null = null;
  let busy = false;
  let started = false;
  let lastTouch = now();
  const listeners = new ListenerSet<UpdateState>();

  function set(next: UpdateState): void {
    state = next;
    listeners.emit(next);
  }

  async function checkForUpdates(quiet: boolean): Promise<UpdateState> {
    if (!updater.available) return state;
    if (busy || state.phase === "ready" || state.phase === "installing") return state;
    busy = true;
    const before = state;
    if (!quiet) set({ phase: "checking" });
    try {
      const found = await updater.check();
      if (!found) {
        set({ phase: "current", at: now() });
        return state;
      }
      set({ phase: "downloading", version: found.version });
      await found.download();
      downloaded = found;
      set({ phase: "ready", version: found.version, notes: found.notes });
    } catch (error) {
      if (quiet) set(before.phase === "checking" ? { phase: "idle" } : before);
      else set({ phase: "failed", message: updateFailure(error), at: now() });
    } finally {
      busy = false;
    }
    return state;
  }

  async function installUpdate(): Promise<void> {
    const update = downloaded;
    if (!update || state.phase !== "ready") return;
    set({ phase: "installing", version: update.version });
    try {
      // On success the host replaces the program and starts it again; this promise never settles.
      await update.installAndRestart();
    } catch (error) {
      // Fetched anew by the next look, so a file that failed once is not tried again as it is.
      downloaded = null;
      set({ phase: "failed", message: updateFailure(error), at: now() });
    }
  }

  function startUpdateChecks(): () => void {
    if (started || !updater.available) return () => {};
    started = true;
    lastTouch = now();
    const touched = () => {
      lastTouch = now();
    };
    for (const kind of TOUCHES) touches.addEventListener(kind, touched, { passive: true, capture: true });
    const look = () => void checkForUpdates(true);
    const first = setTimeout(look, timings.firstCheckMs);
    const every = setInterval(look, timings.checkEveryMs);
    const quietLook = setInterval(() => {
      if (state.phase !== "ready") return;
      if (quietEnough(now(), lastTouch, workHeld(), timings.idleBeforeInstallMs)) void installUpdate();
    }, timings.quietLookMs);
    let stopped = false;
    return () => {
      if (stopped) return;
      stopped = true;
      clearTimeout(first);
      clearInterval(every);
      clearInterval(quietLook);
      for (const kind of TOUCHES) touches.removeEventListener(kind, touched, { capture: true });
      started = false;
    };
  }

  return {
    state: () => state,
    subscribe: (fn: (s: UpdateState) => void) => listeners.add(fn),
    checkForUpdates,
    installUpdate,
    startUpdateChecks,
  };
}

const store = createUpdateStore({ updater: bridge.updater, timings: UPDATE_TIMINGS });

export function updateState(): UpdateState {
  return store.state();
}

export function subscribeUpdates(fn: (s: UpdateState) => void): () => void {
  return store.subscribe(fn);
}

export function useUpdates(): UpdateState {
  return useSyncExternalStore(subscribeUpdates, updateState, updateState);
}

/** One look; `quiet` for the schedule's own, which are not news. Returns the state after it. */
export function checkForUpdates(quiet: boolean): Promise<UpdateState> {
  return store.checkForUpdates(quiet);
}

/** Installs the ready update and restarts; nothing happens unless one is ready. */
export function installUpdate(): Promise<void> {
  return store.installUpdate();
}

/** Starts the background schedule once; the returned function stops it. */
export function startUpdateChecks(): () => void {
  return store.startUpdateChecks();
}
