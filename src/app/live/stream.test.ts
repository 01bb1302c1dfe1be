// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DeskError, type ConnState } from "../../api/client";
import { isFinal, openLiveStream, streamDelay, type StreamClient } from "./stream";

describe("streamDelay", () => {
  it.each([
    [0, 0],
    [1, 2_000],
    [2, 4_000],
    [3, 8_000],
    [4, 16_000],
    [5, 32_000],
    [6, 60_000],
    [40, 60_000],
  ])("after %i failures: %i ms", (failures, ms) => expect(streamDelay(failures)).toBe(ms));
});

describe("isFinal", () => {
  it.each([
    ["a path outside the API", new DeskError("invalid_path", "x", 0), true],
    ["signed out", new DeskError("unauthenticated", "x", 401), true],
    ["not allowed", new DeskError("permission_denied", "x", 403), true],
    ["a service without the route", new DeskError("not_found", "x", 404), true],
    ["not implemented", new DeskError("upstream_failed", "x", 501), true],
    ["a bad gateway", new DeskError("upstream_failed", "x", 502), false],
    ["nobody answered", new DeskError("offline", "x", 0), false],
    ["a cancelled read", new DeskError("aborted", "x", 0), false],
    ["something that is not a DeskError", new TypeError("network"), false],
  ])("%s → %s", (_name, err, expected) => expect(isFinal(err)).toBe(expected));
});

/** A stand-in for the API client's `stream`: each attempt waits until the test answers it. */
function fakeClient() {
  const enc = new TextEncoder();
  const attempts: Array<{
    signal: AbortSignal;
    open(): void;
    refuse(err: unknown): void;
    push(text: string): void;
    end(): void;
    cancelled: boolean;
  }> = [];
  const client: StreamClient & { connection: ConnState } = {
    connection: "live",
    stream: (_path, signal) =>
      new Promise<Response>((resolve, reject) => {
        let body: ReadableStreamDefaultController<Uint8Array> | null = null;
        const attempt = {
          signal,
          cancelled: false,
          open() {
            const stream = new ReadableStream<Uint8Array>({
              start: (c) => {
                body = c;
              },
              cancel: () => {
                attempt.cancelled = true;
              },
            });
            resolve(new Response(stream, { status: 200 }));
          },
          refuse: (err: unknown) => reject(err),
          push: (text: string) => body!.enqueue(enc.encode(text)),
          end: () => body!.close(),
        };
        signal.addEventListener("abort", () =>
          reject(new DeskError("aborted", "The request was cancelled.", 0)),
        );
        attempts.push(attempt);
      }),
  };
  return { client, attempts };
}

describe("openLiveStream", () => {
  let events: string[];
  let held: boolean[];
  beforeEach(() => {
    vi.useFakeTimers();
    events = [];
    held = [];
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  const open = (client: StreamClient, idle?: number) =>
    openLiveStream(
      client,
      "/api/desk/v1/t/acme/events",
      (k) => events.push(k),
      (h) => held.push(h),
      idle,
    );

  it("passes named events on, split or not, and keeps unnamed ones to itself", async () => {
    const { client, attempts } = fakeClient();
    const close = open(client);
    attempts[0].open();
    await vi.advanceTimersByTimeAsync(0);
    expect(held).toEqual([true]);
    attempts[0].push("event: cal");
    attempts[0].push("ls\ndata: {}");
    attempts[0].push("\n\n: heartbeat\n\ndata: a\ndata: b\n\nevent: live_calls\n\n");
    await vi.advanceTimersByTimeAsync(0);
    expect(events).toEqual(["calls", "live_calls"]);
    close();
    await vi.advanceTimersByTimeAsync(0);
    expect(held).toEqual([true, false]);
  });

  it("a heartbeat re-arms the watchdog; a minute of silence drops the stream and it reopens after 2 s", async () => {
    const { client, attempts } = fakeClient();
    open(client);
    attempts[0].open();
    await vi.advanceTimersByTimeAsync(50_000);
    attempts[0].push(": heartbeat\n\n");
    await vi.advanceTimersByTimeAsync(50_000);
    expect(held).toEqual([true]);
    await vi.advanceTimersByTimeAsync(10_001);
    expect(held).toEqual([true, false]);
    expect(attempts[0].cancelled).toBe(true);
    await vi.advanceTimersByTimeAsync(1_990);
    expect(attempts).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(20);
    expect(attempts).toHaveLength(2);
  });

  it("a stream that ends reopens after 2 s, and the pause grows only while it cannot be held", async () => {
    const { client, attempts } = fakeClient();
    open(client);
    attempts[0].open();
    await vi.advanceTimersByTimeAsync(0);
    attempts[0].end();
    await vi.advanceTimersByTimeAsync(2_000);
    expect(attempts).toHaveLength(2);
    const gaps: number[] = [];
    for (let i = 1; i <= 6; i += 1) {
      attempts[i].refuse(new DeskError("upstream_failed", "Bad gateway", 502));
      const before = attempts.length;
      let waited = 0;
      while (attempts.length === before) {
        await vi.advanceTimersByTimeAsync(1_000);
        waited += 1_000;
      }
      gaps.push(waited);
    }
    // The drop was the first failure; each refusal after it doubles the pause, up to a minute.
    expect(gaps).toEqual([4_000, 8_000, 16_000, 32_000, 60_000, 60_000]);
    // Held again: the count starts over.
    attempts[7].open();
    await vi.advanceTimersByTimeAsync(0);
    attempts[7].end();
    await vi.advanceTimersByTimeAsync(2_000);
    expect(attempts).toHaveLength(9);
  });

  it.each([
    ["403", new DeskError("permission_denied", "No.", 403)],
    ["404", new DeskError("not_found", "No such route.", 404)],
    ["501", new DeskError("upstream_failed", "Not here.", 501)],
    ["401", new DeskError("unauthenticated", "Signed out.", 401)],
  ])("a %s on opening stops the stream for good", async (_name, err) => {
    const { client, attempts } = fakeClient();
    open(client);
    attempts[0].refuse(err);
    await vi.advanceTimersByTimeAsync(10 * 60_000);
    expect(attempts).toHaveLength(1);
    expect(held).toEqual([]);
  });

  it("a response without a readable body is closed for good", async () => {
    const { client, attempts } = fakeClient();
    const stream = client.stream.bind(client);
    client.stream = (path, signal) => stream(path, signal).then(() => new Response(null, { status: 200 }));
    open(client);
    attempts[0].open();
    await vi.advanceTimersByTimeAsync(10 * 60_000);
    expect(attempts).toHaveLength(1);
  });

  it("a signed-out client is not asked at all", async () => {
    const { client, attempts } = fakeClient();
    client.connection = "signed-out";
    open(client);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(attempts).toHaveLength(0);
  });

  it("closing while waiting to retry cancels the retry", async () => {
    const { client, attempts } = fakeClient();
    const close = open(client);
    attempts[0].refuse(new DeskError("offline", "Nobody answered.", 0));
    await vi.advanceTimersByTimeAsync(0);
    close();
    await vi.advanceTimersByTimeAsync(10 * 60_000);
    expect(attempts).toHaveLength(1);
  });

  it("closing while connecting cancels the request and never reports held", async () => {
    const { client, attempts } = fakeClient();
    const close = open(client);
    close();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(attempts[0].signal.aborted).toBe(true);
    expect(attempts).toHaveLength(1);
    expect(held).toEqual([]);
  });

  it("reopen skips the pause, and drops a held stream to try again at once", async () => {
    const { client, attempts } = fakeClient();
    const stream = open(client);
    attempts[0].refuse(new DeskError("offline", "Nobody answered.", 0));
    await vi.advanceTimersByTimeAsync(0);
    stream.reopen();
    await vi.advanceTimersByTimeAsync(0);
    expect(attempts).toHaveLength(2);
    attempts[1].open();
    await vi.advanceTimersByTimeAsync(0);
    stream.reopen();
    await vi.advanceTimersByTimeAsync(0);
    expect(held).toEqual([true, false]);
    expect(attempts).toHaveLength(3);
  });

  it("a failing event listener does not drop the stream", async () => {
    const { client, attempts } = fakeClient();
    openLiveStream(
      client,
      "/api/desk/v1/t/acme/events",
      () => {
        throw new Error("listener broke");
      },
      (h) => held.push(h),
    );
    attempts[0].open();
    await vi.advanceTimersByTimeAsync(0);
    attempts[0].push("event: calls\n\nevent: faxes\n\n");
    await vi.advanceTimersByTimeAsync(1_000);
    expect(held).toEqual([true]);
    expect(attempts).toHaveLength(1);
  });
});
