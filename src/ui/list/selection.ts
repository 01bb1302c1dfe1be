import { useCallback, useMemo, useState } from "react";

export type RowKey = string | number;

/** Ticked rows of a list. */
export interface Selection<K extends RowKey = string> {
  has: (key: K) => boolean;
  toggle: (key: K) => void;
  /** Ticks (`on`) or unticks every one of `keys`. */
  set: (keys: readonly K[], on: boolean) => void;
  clear: () => void;
  size: number;
  keys: K[];
}

/**
 * Ticks over the keys present now: a ticked row that was deleted or filtered away drops out by itself,
 * so a bulk action never reaches a row the person can no longer see.
 */
export function useSelection<K extends RowKey = string>(present: readonly K[]): Selection<K> {
  const [ticked, setTicked] = useState<ReadonlySet<K>>(() => new Set());

  const presentSet = useMemo(() => new Set(present), [present]);
  const keys = useMemo(() => [...ticked].filter((k) => presentSet.has(k)), [ticked, presentSet]);
  if (keys.length !== ticked.size) {
    // Forget what left, so it does not come back ticked when the filter is cleared.
    setTicked(new Set(keys));
  }

  const has = useCallback((key: K) => ticked.has(key) && presentSet.has(key), [ticked, presentSet]);
  const toggle = useCallback(
    (key: K) =>
      setTicked((prev) => {
        const next = new Set(prev);
        if (next.has(key)) next.delete(key);
        else next.add(key);
        return next;
      }),
    [],
  );
  const set = useCallback(
    (list: readonly K[], on: boolean) =>
      setTicked((prev) => {
        const next = new Set(prev);
        for (const k of list) {
          if (on) next.add(k);
          else next.delete(k);
        }
        return next;
      }),
    [],
  );
  const clear = useCallback(() => setTicked(new Set()), []);

  return { has, toggle, set, clear, size: keys.length, keys };
}
