/*
 * The live look: one shared look at what is waiting, for the whole window.
 *
 * For the shell (src/app/shell.tsx), three calls and nothing else:
 *
 *   useLiveRunning();                        // once, at the top of the shell component: keeps the
 *                                            // look, the stream and the Messaging attention counts
 *                                            // running for the open business while the shell is drawn
 *   const counts = useBadgeCounts(shownKeys); // from "./live/counts": the number per navigation item
 *   const asOf = useStaleSince();             // "" or the clock time of the last good look, for the
 *                                            // pill's "· as of {time}" while the connection is offline
 *
 * Screens read `useLive()` (Home), call `refreshLive()` after an action that changes what is
 * waiting, and re-read on `useLiveEvents(["messages"], fn)` while visible.
 * Outside React: `startLive(client, tenant)` returns the function that stops it.
 */
import { useEffect, useRef, useSyncExternalStore } from "react";
import { isDeskError, OFFLINE_SENTENCE, type ConnState, type DeskClient } from "../../api/client";
import {
  eventsPath,
  getBadges,
  getHome,
  getIncoming,
  type BadgesResponse,
  type HomeResponse,
  type IncomingResponse,
} from "../../api/live";
import { bridge } from "../../platform/bridge";
import { ListenerSet } from "../../platform/listeners";
import { notificationsOn } from "../../ui/prefs";
import { useSession } from "../session";
import { clock } from "../../ui/format";
import {
  batchToastList,
  incomingToast,
  needsToast,
  NEEDS_ONLY_KINDS,
  pickIncoming,
  pickNew,
  TOASTED_KINDS,
  type Toast,
} from "./announce";
import { attentionBeat, useAttentionRunning } from "./attention";
import { openLiveStream, type LiveStream } from "./stream";

export type { NeedsItem } from "../../api/live";

/** What the look publishes. */
export interface Live {
  home: HomeResponse | null;
  /** The sentence of the last failed home request; cleared by the next good one. */
  homeError: string | null;
  badges: BadgesResponse | null;
  /** When the home record last arrived (epoch ms). */
  at: number | null;
}

export const EMPTY_LIVE: Live = Object.freeze({ home: null, homeError: null, badges: null, at: null });

export const POLL_MS = 15_000;
/** While the stream is held the poll is only a safety net under it. */
export const HELD_POLL_MS = 60_000;
export const MAX_BACKOFF_MS = 120_000;
/** Focus and visibility often fire together; one look answers both. */
export const MIN_WAKE_GAP_MS = 2_000;
export const EVENT_QUIET_MS = 400;
/** Calls and jobs come in bursts: a ring group writes one record per leg. */
export const EVENT_CALM_MS = 1_500;
/**
 * The client has no time limit of its own, so one half-open connection would otherwise hold the
 * one look in flight for ever and silence the counts, the tray and every notification.
 */
export const LOOK_LIMIT_MS = 30_000;
/** How often the look checks whether the machine slept, and how late a check must be to say so. */
export const WAKE_CHECK_MS = 10_000;
// Longer than a hidden page's throttled timers may lag (a minute in Chromium), so only sleep counts.
export const WAKE_LATE_MS = 90_000;

const HOME_FALLBACK = "Home could not be loaded.";

/** The wait before the next look. */
export function nextDelay(misses: number, held: boolean): number {
  if (!(misses > 0)) return held ? HELD_POLL_MS : POLL_MS;
  return Math.min(MAX_BACKOFF_MS, POLL_MS * 2 ** misses);
}

/** The number for the tray, or none to leave it as it is. */
export function trayCount(
  badges: BadgesResponse | null | undefined,
  home: HomeResponse | null | undefined,
): number | null {
  // The badges' total, so the tray and the rail count the same fact.
  if (badges && typeof badges.total === "number" && Number.isFinite(badges.total))
    return Math.max(0, badges.total);
  if (home) return Array.isArray(home.needs) ? home.needs.length : 0;
  return null;
}

/** The pill's "as of" time: the clock time of the last good look, or nothing before one. */
export function staleSince(at: number | null | undefined): string {
  return typeof at === "number" && Number.isFinite(at) ? clock(new Date(at).toISOString()) : "";
}

export type LookClient = Pick<DeskClient, "get" | "tryGet" | "stream"> & { readonly connection: ConnState };

export interface LookDeps {
  setTrayCount(n: number): Promise<void> | void;
  notify(toast: Toast): Promise<void> | void;
  notificationsOn(): boolean;
  /** The Messaging attention counts' beat, given on every look. */
  beat(): void;
  openStream?: typeof openLiveStream;
  /** The window whose focus and visibility wake the look; none in a test without a DOM. */
  win?: Window | null;
}

/** Why a look in flight was cut short: its time limit, or dropped because it no longer matters. */
type Stop = "limit" | "dropped";

export type EventsListener = (kinds: ReadonlySet<string>) => void;

/** One look per window; `createLook` exists so tests can have their own. */
export function createLook(deps: LookDeps) {
  const win = deps.win === undefined ? (typeof window === "undefined" ? null : window) : deps.win;
  const openStream = deps.openStream ?? openLiveStream;

  let state: Live = EMPTY_LIVE;
  const watchers = new ListenerSet<Live>();
  const members = new Set<object>();
  const eventListeners = new ListenerSet<ReadonlySet<string>>();

  let watched: string | null = null;
  let client: LookClient | null = null;
  // Raised whenever the business changes or the look is reset: a look that lands for an older
  // epoch publishes nothing and announces nothing.
  let epoch = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let misses = 0;
  let inFlight: { abort: (why: Stop) => void } | null = null;
  let again = false;
  let lastStart: number | null = null;
  let needsKnown: Set<string> | null = null;
  let arrivalKnown: Set<string> | null = null;
  // Not yet known, yes, or no after a 404; remembered for the life of the window.
  let offersIncoming: boolean | null = null;

  let stream: LiveStream | null = null;
  let streamFor: { tenant: string; client: LookClient } | null = null;
  let held = false;
  let gathered = new Set<string>();
  let eventTimer: ReturnType<typeof setTimeout> | null = null;
  let eventDue = 0;

  let wakeTimer: ReturnType<typeof setInterval> | null = null;
  let lastBeat = 0;

  const publish = (next: Live) => {
    state = next;
    watchers.emit(state);
  };

  const hidden = () => win?.document?.visibilityState === "hidden";

  function schedule(): void {
    if (timer) clearTimeout(timer);
    timer = null;
    if (members.size === 0 || !client || client.connection === "signed-out") return;
    timer = setTimeout(() => void tick(), nextDelay(misses, held));
  }

  async function tick(): Promise<void> {
    const c = client;
    const tenant = watched;
    if (!c || !tenant || c.connection === "signed-out") return;
    if (inFlight) {
      again = true;
      return;
    }
    const mine = epoch;
    const ctl = new AbortController();
    let stopped: Stop | null = null;
    const abort = (why: Stop) => {
      stopped ??= why;
      ctl.abort();
    };
    const limit = setTimeout(() => abort("limit"), LOOK_LIMIT_MS);
    inFlight = { abort };
    lastStart = Date.now();
    try {
      deps.beat();
    } catch {
      // The counts' own failure is theirs.
    }
    const signal = ctl.signal;

    try {
      const [homeAnswer, badges, arrivals] = await Promise.all([
        getHome(c, tenant, { signal }).then(
          (home) => ({ home, error: null as string | null }),
          (err: unknown) => ({ home: null, error: homeSentence(err, stopped === "limit") }),
        ),
        getBadges(c, tenant, { signal }),
        offersIncoming === false
          ? Promise.resolve(null)
          : getIncoming(c, tenant, { signal }).catch((err: unknown): IncomingResponse | null => {
              if (isDeskError(err) && err.status === 404) offersIncoming = false;
              return null;
            }),
      ]);
      clearTimeout(limit);
      // Dropped on purpose (a wake, a switch of business): a follow-up look is already asked for.
      if (stopped === "dropped") return;

      // An expired look is a miss even though the client, which never heard back, still says live.
      misses = c.connection === "offline" || (stopped === "limit" && !homeAnswer.home) ? misses + 1 : 0;
      if (mine !== epoch) return;

      const home = homeAnswer.home;
      const prev = state;
      publish({
        home: home ?? prev.home,
        homeError: home ? null : homeAnswer.error,
        badges: badges ?? prev.badges,
        at: home ? Date.now() : prev.at,
      });

      const tray = trayCount(badges ?? prev.badges, home);
      if (tray !== null) {
        try {
          void Promise.resolve(deps.setTrayCount(tray)).catch(() => {});
        } catch {
          // The tray is a convenience; the next look sends the count again.
        }
      }

      announce(home, arrivals);
    } finally {
      clearTimeout(limit);
      inFlight = null;
      schedule();
      if (mine !== epoch || again) {
        again = false;
        void tick();
      }
    }
  }

  function announce(home: HomeResponse | null, arrivals: IncomingResponse | null): void {
    const toasts: Toast[] = [];
    if (arrivals) {
      offersIncoming = true;
      const items = Array.isArray(arrivals.items) ? arrivals.items : [];
      const now = arrivals.now ? Date.parse(arrivals.now) : NaN;
      const picked = pickIncoming(arrivalKnown, items, now, arrivals.window_ms ?? 0);
      arrivalKnown = picked.known;
      toasts.push(...picked.announce.map(incomingToast));
    }
    if (home) {
      // With arrivals on offer, texts and Team Chat were said from there; nothing is said twice.
      const kinds = offersIncoming ? NEEDS_ONLY_KINDS : TOASTED_KINDS;
      const picked = pickNew(needsKnown, Array.isArray(home.needs) ? home.needs : [], kinds);
      needsKnown = picked.known;
      toasts.push(...picked.announce.map(needsToast));
    }
    if (toasts.length === 0 || !deps.notificationsOn()) return;
    for (const toast of batchToastList(toasts)) {
      try {
        void Promise.resolve(deps.notify(toast)).catch(() => {});
      } catch {
        // A notification that cannot be shown is not worth a word; the tray still counts.
      }
    }
  }

  function onWake(): void {
    if (hidden()) return;
    if (lastStart !== null && Date.now() - lastStart < MIN_WAKE_GAP_MS) return;
    void tick();
  }

  function onVisibility(): void {
    onWake();
  }

  function checkSlept(): void {
    const now = Date.now();
    const late = now - lastBeat - WAKE_CHECK_MS;
    lastBeat = now;
    if (late > WAKE_LATE_MS) woke();
  }

  /** The machine slept: whatever is in flight is likely dead, and nothing should wait for a timer. */
  function woke(): void {
    stream?.reopen();
    if (inFlight) {
      again = true;
      inFlight.abort("dropped");
    } else {
      void tick();
    }
  }

  function onEvent(kind: string): void {
    // Every ring and hang-up fires one for the live-calls board; a look per ring is a request per ring.
    if (kind === "live_calls") return;
    gathered.add(kind);
    const wait = kind === "calls" || kind === "jobs" ? EVENT_CALM_MS : EVENT_QUIET_MS;
    const due = Date.now() + wait;
    // A look already due sooner is never pushed back.
    if (eventTimer && eventDue <= due) return;
    if (eventTimer) clearTimeout(eventTimer);
    eventDue = due;
    eventTimer = setTimeout(fireEvents, wait);
  }

  function fireEvents(): void {
    eventTimer = null;
    const kinds = gathered;
    gathered = new Set();
    void tick();
    eventListeners.emit(kinds);
  }

  function onHeld(now: boolean): void {
    const was = held;
    held = now;
    if (now && !was && lastStart !== null && Date.now() - lastStart >= MIN_WAKE_GAP_MS) {
      // Whatever happened while the stream was away went unheard.
      void tick();
    } else {
      schedule();
    }
  }

  function closeStream(): void {
    stream?.();
    stream = null;
    streamFor = null;
    held = false;
  }

  function ensureStream(): void {
    const c = client;
    const tenant = watched;
    if (!c || !tenant) return;
    if (stream && streamFor?.tenant === tenant && streamFor.client === c) return;
    closeStream();
    let self: LiveStream | null = null;
    // A stream being closed may still report; only the current one speaks.
    const mine = (fn: () => void) => () => {
      if (stream === self) fn();
    };
    self = openStream(
      c,
      eventsPath(tenant),
      (kind) => mine(() => onEvent(kind))(),
      (now) => mine(() => onHeld(now))(),
    );
    stream = self;
    streamFor = { tenant, client: c };
  }

  function forget(): void {
    epoch += 1;
    inFlight?.abort("dropped");
    needsKnown = null;
    arrivalKnown = null;
    gathered = new Set();
    if (eventTimer) clearTimeout(eventTimer);
    eventTimer = null;
  }

  /** Joins the look for `tenant`; it runs while anybody has joined. Returns the leaving function. */
  function join(c: LookClient, tenant: string): () => void {
    const changed = tenant !== watched;
    if (changed) {
      // Cleared before anything is asked: one business's items never show under another's name,
      // and the new business's first look announces nothing.
      watched = tenant;
      forget();
      closeStream();
      publish(EMPTY_LIVE);
    }
    client = c;
    const member = {};
    members.add(member);
    if (members.size === 1) {
      misses = 0;
      win?.addEventListener("focus", onWake);
      win?.document?.addEventListener("visibilitychange", onVisibility);
      lastBeat = Date.now();
      wakeTimer = setInterval(checkSlept, WAKE_CHECK_MS);
      void tick();
    } else if (changed) {
      void tick();
    }
    ensureStream();
    return () => leave(member);
  }

  function leave(member: object): void {
    if (!members.delete(member) || members.size > 0) return;
    if (timer) clearTimeout(timer);
    timer = null;
    if (wakeTimer) clearInterval(wakeTimer);
    wakeTimer = null;
    win?.removeEventListener("focus", onWake);
    win?.document?.removeEventListener("visibilitychange", onVisibility);
    closeStream();
    forget();
    watched = null;
    client = null;
    misses = 0;
    publish(EMPTY_LIVE);
  }

  return {
    join,
    /** Looks again now, after an action that changes what is waiting. */
    refresh: () => void tick(),
    get: (): Live => state,
    /** Which business the published state belongs to. */
    watching: (): string | null => watched,
    subscribe: (fn: (live: Live) => void) => watchers.add(fn),
    /** `fn` hears the event kinds gathered since the last call. */
    onEvents: (fn: EventsListener) => eventListeners.add(fn),
  };
}

function homeSentence(err: unknown, expired: boolean): string {
  if (expired) return OFFLINE_SENTENCE;
  if (err instanceof Error && err.message.trim() !== "") return err.message;
  return HOME_FALLBACK;
}

export type Look = ReturnType<typeof createLook>;

const look = createLook({
  setTrayCount: (n) => bridge.tray.setBadge(n),
  notify: (t: Toast) => bridge.notify.show(t.title, t.body, t.target),
  notificationsOn,
  beat: attentionBeat,
});

/** Outside React: keeps the look running for `tenant` until the returned function is called. */
export function startLive(client: LookClient, tenant: string): () => void {
  return look.join(client, tenant);
}

export const refreshLive = (): void => look.refresh();

export const onLiveEvents = (fn: EventsListener): (() => void) => look.onEvents(fn);

/** `fn` runs once per gathered batch holding `kind`. */
export const onLiveEvent = (kind: string, fn: () => void): (() => void) =>
  look.onEvents((kinds) => {
    if (kinds.has(kind)) fn();
  });

const NO_SESSION = { client: null as LookClient | null, tenant: null as string | null };

function useOpenBusiness(): { client: LookClient | null; tenant: string | null } {
  const session = useSession();
  if (session.phase !== "ready" || !session.tenantId) return NO_SESSION;
  return { client: session.client, tenant: session.tenantId };
}

/** Keeps the look joined for the open business while the calling component is drawn. */
function useJoined(): string | null {
  const { client, tenant } = useOpenBusiness();
  useEffect(() => {
    if (!client || !tenant) return;
    return look.join(client, tenant);
  }, [client, tenant]);
  return tenant;
}

/** The live look for the open business; empty until its first answer. */
export function useLive(): Live {
  const tenant = useJoined();
  const live = useSyncExternalStore(look.subscribe, look.get, look.get);
  // Between a switch of business and the effect that follows it, the store still holds the
  // previous business: it must not show, not even for one frame.
  return tenant && look.watching() === tenant ? live : EMPTY_LIVE;
}

/** For the shell: the look, the stream and the Messaging attention counts, while it is drawn. */
export function useLiveRunning(): void {
  useJoined();
  useAttentionRunning();
}

/** The pill's "as of" time. */
export function useStaleSince(): string {
  return staleSince(useLive().at);
}

/**
 * For an open screen: `fn` runs once per gathered batch holding any of `kinds`, and only while
 * the window is visible (a screen that re-reads a conversation marks it read, and nobody read it
 * in a hidden window).
 */
export function useLiveEvents(kinds: readonly string[], fn: () => void): void {
  const latest = useRef(fn);
  useEffect(() => {
    latest.current = fn;
  });
  const key = kinds.join(",");
  useEffect(() => {
    const wanted = key.split(",");
    return look.onEvents((got) => {
      if (typeof document !== "undefined" && document.visibilityState === "hidden") return;
      if (wanted.some((k) => got.has(k))) latest.current();
    });
  }, [key]);
}
