/*
 * The banner's look at the business's forwarding, one for the window.
 *
 * Nobody inside the building can tell that the phones are pointed elsewhere, so the banner must
 * follow the truth on every screen; it is also on every screen, so it reads sparingly: when the
 * shell is drawn, every 30 s while the window is not hidden, at once when the window is shown
 * again, and on the `forwarding` signal, which every change made in this window raises. Only
 * while a start waits for the phone system does it look every 3 s, as every pending state does.
 */
import { useEffect, useSyncExternalStore } from "react";
import { peekForwarding, type ForwardingResponse } from "../../api/forwarding";
import { ListenerSet } from "../../platform/listeners";
import { LOOK_LIMIT_MS } from "../live/look";
import { useSession } from "../session";
import { onSignal } from "../signals";
import { forwardingPhase } from "./rules";

export const BANNER_EVERY_MS = 30_000;
/** While the phone system has not confirmed a start, the bar says "Updates itself." and does. */
export const BANNER_PENDING_MS = 3_000;

/** One read of the forwarding; none when it failed, so what is held stays. */
export type ForwardingReader = (signal: AbortSignal) => Promise<ForwardingResponse | null>;

export interface WatchOptions {
  /** The window whose visibility pauses the beat; none in a test without a DOM. */
  win?: Window | null;
  everyMs?: number;
  pendingMs?: number;
  /** A read with no answer by then is given up, as the live look gives up its own. */
  limitMs?: number;
}

export interface ForwardingWatch {
  /** The last answer applied for the business being watched, or none. */
  snapshot: () => ForwardingResponse | null;
  subscribe: (fn: () => void) => () => void;
  /**
   * Starts watching through `reader` (one business), forgetting whatever was held for the one
   * before; returns the function that stops it and forgets again.
   */
  watch: (reader: ForwardingReader) => () => void;
  /** Reads now; the beat, the signal and the window's return call this too. */
  read: () => Promise<void>;
}

export function createForwardingWatch({
  win = typeof window === "undefined" ? null : window,
  everyMs = BANNER_EVERY_MS,
  pendingMs = BANNER_PENDING_MS,
  limitMs = LOOK_LIMIT_MS,
}: WatchOptions = {}): ForwardingWatch {
  let answer: ForwardingResponse | null = null;
  const listeners = new ListenerSet<void>();
  let reader: ForwardingReader | null = null;
  // Every read is numbered, and only the latest one sent may change what is shown: a poll that left
  // before a stop and lands after it would otherwise bring the bar back.
  let sent = 0;
  // Reads numbered below this were sent for a business that is no longer watched.
  let since = 1;

  let pendingBeat: ReturnType<typeof setInterval> | null = null;
  const hidden = () => win?.document.visibilityState === "hidden";

  const publish = (next: ForwardingResponse | null) => {
    if (next === answer) return;
    answer = next;
    const pending = next !== null && forwardingPhase(next.state) === "turning_on";
    if (pending && !pendingBeat) {
      pendingBeat = setInterval(() => {
        if (!hidden()) void read();
      }, pendingMs);
    } else if (!pending && pendingBeat) {
      clearInterval(pendingBeat);
      pendingBeat = null;
    }
    listeners.emit();
  };

  async function read(): Promise<void> {
    const r = reader;
    if (!r) return;
    const n = ++sent;
    const ctl = new AbortController();
    let timer: ReturnType<typeof setTimeout> | undefined;
    // A read that ignores its signal is still given up on at the limit.
    const limit = new Promise<null>((resolve) => {
      timer = setTimeout(() => {
        ctl.abort();
        resolve(null);
      }, limitMs);
    });
    let got: ForwardingResponse | null;
    try {
      got = await Promise.race([r(ctl.signal), limit]);
    } catch {
      got = null;
    } finally {
      clearTimeout(timer);
    }
    if (got === null || n !== sent || n < since) return;
    publish(got);
  }

  function watch(next: ForwardingReader): () => void {
    reader = next;
    since = sent + 1;
    publish(null);
    void read();
    const beat = setInterval(() => {
      if (!hidden()) void read();
    }, everyMs);
    const shown = () => {
      if (!hidden()) void read();
    };
    win?.document.addEventListener("visibilitychange", shown);
    const offSignal = onSignal("forwarding", () => void read());
    return () => {
      clearInterval(beat);
      win?.document.removeEventListener("visibilitychange", shown);
      offSignal();
      if (reader !== next) return;
      reader = null;
      since = sent + 1;
      publish(null);
    };
  }

  return {
    snapshot: () => answer,
    subscribe: (fn) => listeners.add(fn),
    watch,
    read,
  };
}

const windowWatch = createForwardingWatch();

/**
 * The business's forwarding as the banner knows it: watched while a business is open and the
 * person holds `numbers.view`, none otherwise.
 */
export function useForwardingWatch(): ForwardingResponse | null {
  const { client, tenantId, can } = useSession();
  const allowed = tenantId !== null && can("numbers.view");
  useEffect(() => {
    if (!allowed || tenantId === null) return;
    return windowWatch.watch((signal) => peekForwarding(client, tenantId, { signal }));
  }, [client, tenantId, allowed]);
  return useSyncExternalStore(windowWatch.subscribe, windowWatch.snapshot, windowWatch.snapshot);
}
