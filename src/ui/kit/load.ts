import { useCallback, useEffect, useRef, useState, type DependencyList } from "react";
import { DeskError, isDeskError, sentenceOf } from "../../api/client";

export const READ_TIMEOUT_MS = 30_000;

export interface LoadOptions {
  /** The area's sentence for a failure that carries none of its own. */
  fallback: string;
  /** False when the person's grants do not allow the read: the no-permission state, nothing is asked. */
  allowed?: boolean;
  /** A read with no answer after this long is given up and counts as failed. */
  timeoutMs?: number;
  /**
   * Apply an answer only when no later read was sent. For boards redrawn every few seconds, where a
   * slow older answer landing between two newer ones would paint the past over the present.
   */
  latestOnly?: boolean;
}

export interface Load<T> {
  /** The last answer applied; kept through failed reloads, so rows once shown stay. */
  data: T | null;
  /** The first load failed: the shared error state with "Try again" (data is null). */
  error: string | null;
  /** A read the person asked for failed while rows were shown: the red note above them. */
  note: string | null;
  /** The service said `permission_denied`, or the grants rule the area out. */
  denied: boolean;
  /** A read the person asked for (or the first) is running. */
  reading: boolean;
  /** A read the person asked for: a failure becomes the note (or the error, before any rows). */
  reload: () => Promise<void>;
  /** A background read: a failure shows nothing; skipped while another read runs or when refused. */
  quiet: () => void;
  /**
   * A background read after a change made elsewhere (a signal): sent even while another read runs,
   * because that one may have left before the change and must not be the last word.
   */
  fresh: () => void;
  /** A change made on screen before the service's answer (a mark); nothing before the first answer. */
  update: (change: (current: T) => T) => void;
  /**
   * The service's own answer to a write, held as the data; reads sent before it was taken know
   * less and can no longer overwrite it.
   */
  take: (value: T) => void;
  clearNote: () => void;
}

interface State<T> {
  data: T | null;
  error: string | null;
  note: string | null;
  denied: boolean;
  reading: boolean;
}

/** `fresh`: a background read that is sent even while another runs. */
type Kind = "asked" | "quiet" | "fresh";

/**
 * Loading for a screen, written once: every read is numbered so a late answer never overwrites a
 * newer one, and an answer asked for under other inputs (another filter, another range) is never
 * applied once the inputs changed. The first load always ends in data, the error or the
 * no-permission state, whichever read it was that failed.
 */
export function useLoad<T>(
  read: (signal: AbortSignal) => Promise<T>,
  deps: DependencyList,
  { fallback, allowed = true, timeoutMs = READ_TIMEOUT_MS, latestOnly = false }: LoadOptions,
): Load<T> {
  const [state, setState] = useState<State<T>>({
    data: null,
    error: null,
    note: null,
    denied: !allowed,
    reading: allowed,
  });
  const latest = useRef({ read, fallback, timeoutMs, latestOnly, allowed });
  latest.current = { read, fallback, timeoutMs, latestOnly, allowed };

  const counters = useRef({ sent: 0, applied: 0, since: 1, running: 0, asked: 0 });
  const held = useRef<State<T>>(state);
  const alive = useRef(true);

  const set = useCallback((change: (s: State<T>) => State<T>) => {
    if (!alive.current) return;
    held.current = change(held.current);
    setState(held.current);
  }, []);

  const run = useCallback(
    async (kind: Kind): Promise<void> => {
      const c = counters.current;
      const { read: readNow, fallback: fb, timeoutMs: limit, allowed: may } = latest.current;
      if (!may) return;
      // A refused area stops its background reads; a background read never queues behind another.
      if (kind === "quiet" && (held.current.denied || c.running > 0)) return;
      if (kind === "fresh" && held.current.denied) return;
      const n = ++c.sent;
      c.running++;
      if (kind === "asked") {
        c.asked++;
        if (!held.current.reading) set((s) => ({ ...s, reading: true }));
      }
      const ctl = new AbortController();
      let timer: ReturnType<typeof setTimeout> | undefined;
      // A read that ignores its signal is still given up on: the race ends at the limit either way.
      const limitReached = new Promise<never>((_, reject) => {
        timer = setTimeout(() => {
          ctl.abort();
          reject(new DeskError("timeout", fb));
        }, limit);
      });
      limitReached.catch(() => undefined);
      let answer: { ok: true; value: T } | { ok: false; error: unknown };
      try {
        answer = { ok: true, value: await Promise.race([readNow(ctl.signal), limitReached]) };
      } catch (error) {
        answer = { ok: false, error };
      } finally {
        clearTimeout(timer);
        c.running--;
        if (kind === "asked") c.asked--;
      }
      const stale = n < c.since || n <= c.applied || (latest.current.latestOnly && n !== c.sent);
      const reading = c.asked > 0;
      if (stale) {
        if (!reading && held.current.reading) set((s) => ({ ...s, reading }));
        return;
      }
      if (answer.ok) {
        c.applied = n;
        const value = answer.value;
        set(() => ({ data: value, error: null, note: null, denied: false, reading }));
        return;
      }
      const error = answer.error;
      if (isDeskError(error) && error.code === "permission_denied") {
        c.applied = n;
        set((s) => ({ ...s, denied: true, reading }));
        return;
      }
      const sentence = sentenceOf(error, fb);
      set((s) => {
        // Before any rows, every failure ends the loading state; after, only an asked-for one speaks.
        if (s.data === null) return { ...s, error: sentence, reading };
        if (kind !== "asked") return { ...s, reading };
        return { ...s, note: sentence, reading };
      });
    },
    [set],
  );

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  useEffect(() => {
    const c = counters.current;
    // Answers to reads sent before this point were asked under other inputs.
    c.since = c.sent + 1;
    if (!allowed) {
      set((s) => ({ ...s, denied: true, reading: false }));
      return;
    }
    void run("asked");
    // The deps given by the screen name the inputs of `read`; `run` is stable.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [allowed, run, ...deps]);

  const reload = useCallback(() => run("asked"), [run]);
  const quiet = useCallback(() => void run("quiet"), [run]);
  const fresh = useCallback(() => void run("fresh"), [run]);
  const update = useCallback(
    (change: (current: T) => T) => set((s) => (s.data === null ? s : { ...s, data: change(s.data) })),
    [set],
  );
  const take = useCallback(
    (value: T) => {
      const c = counters.current;
      c.applied = Math.max(c.applied, c.sent);
      set((s) => ({ ...s, data: value, error: null, note: null }));
    },
    [set],
  );
  const clearNote = useCallback(() => set((s) => (s.note === null ? s : { ...s, note: null })), [set]);

  return { ...state, reload, quiet, fresh, update, take, clearNote };
}
