// The window's update state. For now only the shape the shell and Help read: the schedule,
// the looks and the install arrive with the updater; until then the state stays idle.
import { useSyncExternalStore } from "react";

export type UpdateState =
  | { phase: "idle" }
  | { phase: "checking" }
  | { phase: "current"; at: number }
  | { phase: "downloading"; version: string }
  | { phase: "ready"; version: string; notes: string | null }
  | { phase: "installing"; version: string }
  | { phase: "failed"; message: string; at: number };

// Only the updater will ever replace it.
const state: UpdateState = { phase: "idle" };
const listeners = new Set<(s: UpdateState) => void>();

export function updateState(): UpdateState {
  return state;
}

export function subscribeUpdates(fn: (s: UpdateState) => void): () => void {
  listeners.add(fn);
  return () => listeners.delete(fn);
}

export function useUpdates(): UpdateState {
  return useSyncExternalStore(subscribeUpdates, updateState, updateState);
}

/** Starts the background schedule once; the returned function stops it. */
export function startUpdateChecks(): () => void {
  return () => {};
}

export async function checkForUpdates(_quiet: boolean): Promise<UpdateState> {
  return state;
}

export async function installUpdate(): Promise<void> {}
