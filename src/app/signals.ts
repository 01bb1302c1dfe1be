/**
 * Payload-free "look again" broadcasts between parts of the window that cannot reach each other.
 * Looking is the listener's job; a signal carries nothing and keeps no history.
 */
export type SignalName = "forwarding";

const listeners = new Map<SignalName, { fn: () => void }[]>();

/** Subscribes; returns the unsubscribe. The same function may subscribe twice and is then called twice. */
export function onSignal(name: SignalName, fn: () => void): () => void {
  const entry = { fn };
  listeners.set(name, [...(listeners.get(name) ?? []), entry]);
  return () => {
    listeners.set(
      name,
      (listeners.get(name) ?? []).filter((e) => e !== entry),
    );
  };
}

/** Calls every listener of `name` now, in subscription order. */
export function signal(name: SignalName): void {
  for (const { fn } of listeners.get(name) ?? []) {
    try {
      fn();
    } catch {
      // A failing listener is somebody else's refresh; the others still run.
    }
  }
}
