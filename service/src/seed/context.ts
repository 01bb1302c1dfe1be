import { newId } from "../state/store.js";
import type { State } from "../state/types.js";

/** What a seed gets besides the state: the moment "now" and helpers for times relative to it,
 * so the demo data always looks recent, and the same on every run. */
export interface SeedContext {
  now: number;
  /** ISO time `minutes` before now */
  ago(minutes: number): string;
  /** ISO time `minutes` after now */
  ahead(minutes: number): string;
  id(prefix: string): string;
}

export function seedContext(state: State, now: number): SeedContext {
  return {
    now,
    ago: (minutes) => new Date(now - minutes * 60_000).toISOString(),
    ahead: (minutes) => new Date(now + minutes * 60_000).toISOString(),
    id: (prefix) => newId(state, prefix),
  };
}

export type Seed = (state: State, ctx: SeedContext) => void;

export const HOUR = 60;
export const DAY = 24 * 60;
