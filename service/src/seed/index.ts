import { emptyState } from "../state/store.js";
import type { State } from "../state/types.js";
import { seedAccounts } from "./accounts.js";
import { seedContext, type Seed } from "./context.js";

/** Every family's seed, in order: the accounts and businesses first, since the rest refer to
 * their people. Add a family's seed here. */
export const SEEDS: Seed[] = [seedAccounts];

export function createState(now = Date.now()): State {
  const state = emptyState(now);
  const ctx = seedContext(state, now);
  for (const seed of SEEDS) seed(state, ctx);
  return state;
}
