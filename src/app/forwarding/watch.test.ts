import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ForwardingResponse } from "../../api/forwarding";
import { signal } from "../signals";
import { forwardingAnswer, forwardingTo } from "./fixtures";
import { createForwardingWatch, type ForwardingReader } from "./watch";

const ON = forwardingAnswer({ state: "on", forwarding: forwardingTo() });
const OFF = forwardingAnswer();

/** A reader whose answers the test hands out one by one, in any order. */
function reads() {
  const pending: { answer: (v: ForwardingResponse | null) => void; signal: AbortSignal }[] = [];
  const reader = vi.fn<ForwardingReader>(
    (sig) =>
      new Promise((resolve) => {
        pending.push({ answer: resolve, signal: sig });
      }),
  );
  return { reader, pending };
}

let visibility: DocumentVisibilityState = "visible";
const showWindow = (state: DocumentVisibilityState) => {
  visibility = state;
  document.dispatchEvent(new Event("visibilitychange"));
};
const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
  visibility = "visible";
  vi.spyOn(document, "visibilityState", "get").mockImplementation(() => visibility);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("the banner's watch", () => {
  it("reads at once, then every 30 s while the window is not hidden, and at once when shown again", async () => {
    const w = createForwardingWatch();
    const { reader, pending } = reads();
    const stop = w.watch(reader);
    expect(reader).toHaveBeenCalledTimes(1);
    pending[0].answer(ON);
    await settle();
    expect(w.snapshot()).toBe(ON);

    await vi.advanceTimersByTimeAsync(30_000);
    expect(reader).toHaveBeenCalledTimes(2);

    showWindow("hidden");
    await vi.advanceTimersByTimeAsync(90_000);
    expect(reader).toHaveBeenCalledTimes(2);
    showWindow("visible");
    expect(reader).toHaveBeenCalledTimes(3);

    stop();
    await vi.advanceTimersByTimeAsync(60_000);
    signal("forwarding");
    expect(reader).toHaveBeenCalledTimes(3);
    expect(w.snapshot()).toBeNull();
  });

  it("looks every 3 s only while a start waits for the phone system", async () => {
    const w = createForwardingWatch();
    const { reader, pending } = reads();
    const stop = w.watch(reader);
    pending[0].answer(forwardingAnswer({ state: "turning_on", forwarding: forwardingTo() }));
    await settle();
    await vi.advanceTimersByTimeAsync(3_000);
    expect(reader).toHaveBeenCalledTimes(2);
    pending[1].answer(ON);
    await vi.advanceTimersByTimeAsync(27_000 - 1);
    expect(reader).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(reader).toHaveBeenCalledTimes(3);
    stop();
  });

  it("a poll sent before a stop never brings the bar back, whichever answer lands first", async () => {
    for (const order of [
      [0, 1],
      [1, 0],
    ]) {
      const w = createForwardingWatch();
      const { reader, pending } = reads();
      const stop = w.watch(reader);
      pending[0].answer(ON);
      await settle();
      await vi.advanceTimersByTimeAsync(30_000); // the poll leaves: forwarding is still on
      signal("forwarding"); // the stop was accepted meanwhile
      const answers = [ON, OFF];
      for (const i of order) pending[i + 1].answer(answers[i]);
      await settle();
      expect(w.snapshot()).toBe(OFF);
      stop();
    }
  });

  it("a failed read keeps the last answer", async () => {
    const w = createForwardingWatch();
    const { reader, pending } = reads();
    w.watch(reader);
    pending[0].answer(ON);
    await settle();
    signal("forwarding");
    pending[1].answer(null);
    await settle();
    expect(w.snapshot()).toBe(ON);
  });

  it("gives a read up after 30 s, so one that never answers cannot hold the next back", async () => {
    const w = createForwardingWatch({ everyMs: 60_000 });
    const { reader, pending } = reads();
    w.watch(reader);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(pending[0].signal.aborted).toBe(true);
    pending[0].answer(ON); // too late, and older than the next anyway
    await vi.advanceTimersByTimeAsync(30_000);
    pending[1].answer(OFF);
    await settle();
    expect(w.snapshot()).toBe(OFF);
  });

  it("switching business clears the bar before the new business's first answer", async () => {
    const w = createForwardingWatch();
    const harbor = reads();
    const lakeside = reads();
    const stopHarbor = w.watch(harbor.reader);
    harbor.pending[0].answer(ON);
    await settle();
    signal("forwarding"); // a read for Harbor still on its way
    stopHarbor();
    w.watch(lakeside.reader);
    expect(w.snapshot()).toBeNull();
    harbor.pending[1].answer(ON);
    await settle();
    expect(w.snapshot()).toBeNull();
    lakeside.pending[0].answer(OFF);
    await settle();
    expect(w.snapshot()).toBe(OFF);
  });
});
