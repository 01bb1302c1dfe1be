/**
 * An ordered set of listeners. Every listener hears every call even when an earlier one throws:
 * one broken subscriber must not silence the rest (the tray, the session and a screen often
 * listen to the same thing). The failure is still reported, just not to the caller.
 */
export class ListenerSet<T> {
  private readonly fns = new Set<(value: T) => void>();

  add(fn: (value: T) => void): () => void {
    // A wrapper makes the same function subscribed twice two subscriptions, each ended on its own.
    const entry = (value: T) => fn(value);
    this.fns.add(entry);
    return () => {
      this.fns.delete(entry);
    };
  }

  get size(): number {
    return this.fns.size;
  }

  emit(value: T): void {
    for (const fn of [...this.fns]) {
      try {
        fn(value);
      } catch (err) {
        reportLater(err);
      }
    }
  }
}

function reportLater(err: unknown): void {
  setTimeout(() => {
    throw err;
  }, 0);
}
