import { useCallback, useEffect, useRef, useState } from "react";
import { sentenceOf } from "../../api/client";

export interface ActionOptions<A> {
  /** The sentence for a failure that carries none of its own. */
  fallback: string;
  /**
   * The green note after success: the answer's own `message` when it has one, else this text (or
   * what this function returns for the answer). Without it, a success says nothing.
   */
  done?: string | ((answer: A) => string | null);
  /**
   * What is busy: a row's id, or the action's name. A second run under a key that is running is not
   * started, so one press never sends twice while another row's action runs freely.
   */
  key?: string;
  /** A failure shows no red note (a mark undone in place, a quiet retry); the caller still hears of it. */
  silent?: boolean;
}

export type ActionResult<A> = { ok: true; answer: A } | { ok: false; error: unknown };

export interface Actions {
  /** Whether anything, or the action under `key`, is running. */
  busy: (key?: string) => boolean;
  /** The green note of the last action, or null. */
  ok: string | null;
  /** The red note of the last action, or null. */
  err: string | null;
  /** Runs one action: clears both notes, marks it busy, then shows the service's sentence. */
  run: <A>(fn: () => Promise<A>, opts: ActionOptions<A>) => Promise<ActionResult<A> | null>;
  /** Sets the green note (and clears the red). */
  say: (sentence: string | null) => void;
  /** Sets the red note (and clears the green). */
  fail: (sentence: string | null) => void;
  clear: () => void;
}

const ANY = "\u0000any";

function answerMessage(answer: unknown): string | null {
  if (answer && typeof answer === "object" && "message" in answer) {
    const m = (answer as { message: unknown }).message;
    if (typeof m === "string" && m.trim() !== "") return m;
  }
  return null;
}

/**
 * The actions of a screen, written once: busy per key, the notes with the service's sentence or the
 * screen's fallback, and nothing set after the screen has gone.
 */
export function useAction(): Actions {
  const [running, setRunning] = useState<ReadonlySet<string>>(new Set());
  const [notes, setNotes] = useState<{ ok: string | null; err: string | null }>({ ok: null, err: null });
  const runningNow = useRef(new Set<string>());
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const mark = useCallback((key: string, on: boolean) => {
    if (on) runningNow.current.add(key);
    else runningNow.current.delete(key);
    if (alive.current) setRunning(new Set(runningNow.current));
  }, []);

  const run = useCallback(
    async <A>(fn: () => Promise<A>, opts: ActionOptions<A>): Promise<ActionResult<A> | null> => {
      const key = opts.key ?? ANY;
      if (runningNow.current.has(key)) return null;
      mark(key, true);
      setNotes({ ok: null, err: null });
      try {
        const answer = await fn();
        if (alive.current) {
          const given = typeof opts.done === "function" ? opts.done(answer) : opts.done;
          const ok = answerMessage(answer) ?? given ?? null;
          setNotes({ ok, err: null });
        }
        return { ok: true, answer };
      } catch (error) {
        if (alive.current && !opts.silent) setNotes({ ok: null, err: sentenceOf(error, opts.fallback) });
        return { ok: false, error };
      } finally {
        mark(key, false);
      }
    },
    [mark],
  );

  const busy = useCallback(
    (key?: string) => (key === undefined ? running.size > 0 : running.has(key)),
    [running],
  );
  const say = useCallback((ok: string | null) => setNotes({ ok, err: null }), []);
  const fail = useCallback((err: string | null) => setNotes({ ok: null, err }), []);
  const clear = useCallback(() => setNotes({ ok: null, err: null }), []);

  return { busy, ok: notes.ok, err: notes.err, run, say, fail, clear };
}
