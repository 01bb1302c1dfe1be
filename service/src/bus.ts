import type { EventKind } from "./state/types.js";

type Listener = (kind: EventKind) => void;

/** Tells open event streams that something of a kind changed for one business. */
export class EventBus {
  private listeners = new Map<string, Set<Listener>>();

  subscribe(tenantId: string, listener: Listener): () => void {
    let set = this.listeners.get(tenantId);
    if (!set) {
      set = new Set();
      this.listeners.set(tenantId, set);
    }
    set.add(listener);
    return () => {
      set.delete(listener);
      if (set.size === 0) this.listeners.delete(tenantId);
    };
  }

  emit(tenantId: string, ...kinds: EventKind[]): void {
    const set = this.listeners.get(tenantId);
    if (!set) return;
    for (const kind of kinds) {
      for (const listener of [...set]) {
        try {
          listener(kind);
        } catch {
          // one broken stream must not keep the others from hearing
        }
      }
    }
  }

  listenerCount(tenantId: string): number {
    return this.listeners.get(tenantId)?.size ?? 0;
  }
}

/** Timers that belong to the state (write-ups finishing, forwarding taking hold); a reseed or a
 * stop cancels them all so nothing from an old state lands in a new one. */
export class Scheduler {
  private timers = new Set<NodeJS.Timeout>();

  constructor(private readonly log: (line: string) => void = console.error) {}

  after(ms: number, run: () => void): void {
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      try {
        run();
      } catch (err) {
        this.log(`error: a scheduled change failed: ${(err as Error)?.stack ?? String(err)}`);
      }
    }, ms);
    timer.unref();
    this.timers.add(timer);
  }

  cancelAll(): void {
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
  }
}
