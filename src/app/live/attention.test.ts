import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AttentionRecord } from "../../api/live";
import { createAttention, type AttentionClient } from "./attention";

/** Answers each ask when the test says so, so overlapping asks can be seen. */
function fakeClient() {
  const asks: Array<{ path: string; signal?: AbortSignal; answer(rec: AttentionRecord | null): void }> = [];
  const client: AttentionClient = {
    tryGet: <T>(path: string, opts?: { signal?: AbortSignal }) =>
      new Promise<T | null>((resolve) => {
        asks.push({ path, signal: opts?.signal, answer: (rec) => resolve(rec as T | null) });
        opts?.signal?.addEventListener("abort", () => resolve(null));
      }),
  };
  return { client, asks };
}

describe("the Messaging attention store", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    Object.defineProperty(document, "visibilityState", { value: "visible", configurable: true });
  });

  it("asks on joining, and a second ask while one is in flight shares it", async () => {
    const { client, asks } = fakeClient();
    const store = createAttention(window);
    store.join(client, "acme");
    const a = store.refresh();
    const b = store.refresh();
    expect(asks.map((x) => x.path)).toEqual(["/api/desk/v1/t/acme/messaging/attention"]);
    asks[0].answer({ total: 3 });
    await Promise.all([a, b]);
    expect(store.get()).toEqual({ total: 3 });
  });

  it("a fresh answer is reused by a new subscriber; one older than 5 s is asked again", async () => {
    const { client, asks } = fakeClient();
    const store = createAttention(window);
    store.join(client, "acme");
    asks[0].answer({ total: 1 });
    await vi.advanceTimersByTimeAsync(0);
    store.join(client, "acme");
    expect(asks).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(5_001);
    store.join(client, "acme");
    expect(asks).toHaveLength(2);
  });

  it("switching business publishes none before asking, and a late answer for the old one is dropped", async () => {
    const { client, asks } = fakeClient();
    const store = createAttention(window);
    const seen: Array<AttentionRecord | null> = [];
    store.subscribe((r) => seen.push(r));
    const leave = store.join(client, "acme");
    asks[0].answer({ total: 4 });
    await vi.advanceTimersByTimeAsync(0);
    store.refresh();
    leave();
    store.join(client, "bravo");
    expect(store.get()).toBeNull();
    expect(asks.map((x) => x.path.split("/")[5])).toEqual(["acme", "acme", "bravo"]);
    asks[1].answer({ total: 99 });
    await vi.advanceTimersByTimeAsync(0);
    expect(store.get()).toBeNull();
    asks[2].answer({ total: 2 });
    await vi.advanceTimersByTimeAsync(0);
    expect(seen).toEqual([null, { total: 4 }, null, { total: 2 }]);
  });

  it("a failed ask keeps the previous record", async () => {
    const { client, asks } = fakeClient();
    const store = createAttention(window);
    store.join(client, "acme");
    asks[0].answer({ total: 4 });
    await vi.advanceTimersByTimeAsync(0);
    store.refresh();
    asks[1].answer(null);
    await vi.advanceTimersByTimeAsync(0);
    expect(store.get()).toEqual({ total: 4 });
  });

  it("leaving keeps the record for a quick return; the beat asks only while somebody is subscribed and the window is visible", async () => {
    const { client, asks } = fakeClient();
    const store = createAttention(window);
    const leave = store.join(client, "acme");
    asks[0].answer({ total: 4 });
    await vi.advanceTimersByTimeAsync(0);
    Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
    store.beat();
    expect(asks).toHaveLength(1);
    Object.defineProperty(document, "visibilityState", { value: "visible", configurable: true });
    store.beat();
    expect(asks).toHaveLength(2);
    asks[1].answer({ total: 5 });
    await vi.advanceTimersByTimeAsync(0);
    leave();
    store.beat();
    expect(asks).toHaveLength(2);
    expect(store.get()).toEqual({ total: 5 });
  });

  it("an ask that hangs gives up after 30 s, so the next beat can ask again", async () => {
    const { client, asks } = fakeClient();
    const store = createAttention(window);
    store.join(client, "acme");
    store.beat();
    expect(asks).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(asks[0].signal?.aborted).toBe(true);
    store.beat();
    expect(asks).toHaveLength(2);
  });
});
