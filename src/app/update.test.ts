import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FoundUpdate } from "../platform/bridge";
import {
  CHECK_EVERY_MS,
  DEFAULT_TIMINGS,
  FALLBACK_SENTENCE,
  FIRST_CHECK_MS,
  IDLE_BEFORE_INSTALL_MS,
  QUIET_LOOK_MS,
  SIGNATURE_SENTENCE,
  UNREACHABLE_SENTENCE,
  UPDATE_TIMINGS,
  createUpdateStore,
  quietEnough,
  updateFailure,
  type UpdateState,
  type UpdaterPort,
} from "./update";

describe("updateFailure", () => {
  it.each([
    [
      "a refused signature",
      new Error("The update's signature does not match the downloaded file."),
      SIGNATURE_SENTENCE,
    ],
    ["signature in any case", "SIGNATURE invalid", SIGNATURE_SENTENCE],
    ["signature wins over a network word", new Error("signature fetch failed"), SIGNATURE_SENTENCE],
    [
      "curl's connect failure",
      new Error("The update request failed: Couldn't connect to server."),
      UNREACHABLE_SENTENCE,
    ],
    ["a network word", "network is unreachable", UNREACHABLE_SENTENCE],
    ["dns", "DNS lookup failed", UNREACHABLE_SENTENCE],
    ["fetch", "Failed to fetch", UNREACHABLE_SENTENCE],
    ["timeout", "Timeout was reached", UNREACHABLE_SENTENCE],
    ["timedout", "ETIMEDOUT: timedout", UNREACHABLE_SENTENCE],
    ["time out", "the time out passed", UNREACHABLE_SENTENCE],
    ["timed out (the bridge's own limit)", new Error("The update check timed out."), UNREACHABLE_SENTENCE],
    [
      "a status from the service",
      new Error("The update service answered with status 500."),
      FALLBACK_SENTENCE,
    ],
    [
      "an install that could not replace the program",
      "Velmaro cannot replace itself in /opt: Permission denied.",
      FALLBACK_SENTENCE,
    ],
    ["an object with a message", { message: "could not connect" }, UNREACHABLE_SENTENCE],
    ["nothing at all", undefined, FALLBACK_SENTENCE],
    ["null", null, FALLBACK_SENTENCE],
    ["a number", 42, FALLBACK_SENTENCE],
    ["'time' without 'out'", "it is time to update", FALLBACK_SENTENCE],
  ])("%s", (_why, error, sentence) => {
    expect(updateFailure(error)).toBe(sentence);
  });
});

describe("quietEnough", () => {
  const start = 1_000_000;
  it.each([
    ["4 min 59 s without input", start + 299_000, false, false],
    ["exactly 5 minutes", start + IDLE_BEFORE_INSTALL_MS, false, true],
    ["an hour", start + 3_600_000, false, true],
    ["an hour, but work would be lost", start + 3_600_000, true, false],
    ["input just now", start, false, false],
  ])("%s", (_why, now, held, expected) => {
    expect(quietEnough(now, start, held)).toBe(expected);
  });

  it("takes a shorter wait for a demonstration", () => {
    expect(quietEnough(start + 20_000, start, false, 20_000)).toBe(true);
  });
});

describe("the timings", () => {
  it("are the product's unless the UI was built for a demonstration", () => {
    expect(DEFAULT_TIMINGS).toEqual({
      firstCheckMs: 60_000,
      checkEveryMs: 1_800_000,
      idleBeforeInstallMs: 300_000,
      quietLookMs: 60_000,
    });
    expect(UPDATE_TIMINGS).toBe(DEFAULT_TIMINGS);
  });
});

// The host's updater as the bridge presents it; the host itself cannot run under jsdom.
function fakeUpdater() {
  const download = vi.fn(async () => {});
  const installAndRestart = vi.fn(() => new Promise<void>(() => {}));
  const release: FoundUpdate = {
    version: "0.1.1",
    notes: "Faster start",
    date: null,
    download,
    installAndRestart,
  };
  const port = {
    available: true,
    check: vi.fn(async (): Promise<FoundUpdate | null> => null),
  } satisfies UpdaterPort;
  const offer = () => port.check.mockResolvedValue(release);
  return { port, release, download, installAndRestart, offer };
}

function recorded(store: ReturnType<typeof createUpdateStore>) {
  const phases: UpdateState["phase"][] = [];
  store.subscribe((s) => phases.push(s.phase));
  return phases;
}

describe("checkForUpdates", () => {
  let clock = 5_000;
  const now = () => clock;

  it("does nothing where updates are not available", async () => {
    const { port } = fakeUpdater();
    const store = createUpdateStore({ updater: { ...port, available: false }, now });
    expect(await store.checkForUpdates(false)).toEqual({ phase: "idle" });
    expect(port.check).not.toHaveBeenCalled();
  });

  it("a person's look shows checking, then current with the time", async () => {
    const { port } = fakeUpdater();
    const store = createUpdateStore({ updater: port, now });
    const phases = recorded(store);
    expect(await store.checkForUpdates(false)).toEqual({ phase: "current", at: 5_000 });
    expect(phases).toEqual(["checking", "current"]);
  });

  it("a found release is fetched and verified, then ready with its notes", async () => {
    const { port, offer, download } = fakeUpdater();
    offer();
    const store = createUpdateStore({ updater: port, now });
    const phases = recorded(store);
    expect(await store.checkForUpdates(true)).toEqual({
      phase: "ready",
      version: "0.1.1",
      notes: "Faster start",
    });
    expect(phases).toEqual(["downloading", "ready"]);
    expect(download).toHaveBeenCalledOnce();
  });

  it("once ready, no further looks are made", async () => {
    const { port, offer } = fakeUpdater();
    offer();
    const store = createUpdateStore({ updater: port, now });
    await store.checkForUpdates(true);
    await store.checkForUpdates(false);
    expect(port.check).toHaveBeenCalledOnce();
  });

  it("a look asked for while another runs starts no second one", async () => {
    const { port } = fakeUpdater();
    let answer: (value: null) => void = () => {};
    port.check.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
    const store = createUpdateStore({ updater: port, now });
    const first = store.checkForUpdates(false);
    expect(await store.checkForUpdates(false)).toEqual({ phase: "checking" });
    answer(null);
    await first;
    expect(port.check).toHaveBeenCalledOnce();
  });

  it.each([
    [
      "the look fails",
      "look",
      "The update request failed: Couldn't connect to server.",
      UNREACHABLE_SENTENCE,
    ],
    [
      "the signature is refused",
      "download",
      "The update's signature was made with another key.",
      SIGNATURE_SENTENCE,
    ],
  ])("a person's look ends failed with its sentence when %s", async (_why, where, message, sentence) => {
    const { port, offer, download } = fakeUpdater();
    offer();
    if (where === "look") port.check.mockRejectedValue(new Error(message));
    else download.mockRejectedValue(new Error(message));
    const store = createUpdateStore({ updater: port, now });
    expect(await store.checkForUpdates(false)).toEqual({ phase: "failed", message: sentence, at: 5_000 });
  });

  it.each([
    ["idle", "look", { phase: "idle" }],
    ["current", "look", { phase: "current", at: 1 }],
    ["current", "download", { phase: "current", at: 1 }],
    ["failed", "download", { phase: "failed", message: FALLBACK_SENTENCE, at: 1 }],
  ] as const)(
    "a quiet look that fails leaves %s as it was (failing at the %s)",
    async (_phase, where, before) => {
      const { port, offer, download } = fakeUpdater();
      const store = createUpdateStore({ updater: port, now });
      // Reach the state before through the store's own paths.
      if (before.phase === "current") {
        clock = 1;
        await store.checkForUpdates(true);
        clock = 5_000;
      } else if (before.phase === "failed") {
        clock = 1;
        port.check.mockRejectedValueOnce(new Error("status 500"));
        await store.checkForUpdates(false);
        clock = 5_000;
      }
      expect(store.state()).toEqual(before);
      offer();
      if (where === "look") port.check.mockRejectedValue(new Error("Couldn't connect"));
      else download.mockRejectedValue(new Error("The update's signature does not match"));
      const phases = recorded(store);
      expect(await store.checkForUpdates(true)).toEqual(before);
      expect(phases).not.toContain("checking");
      expect(phases.at(-1)).toBe(before.phase);
    },
  );

  it("a subscriber that throws does not silence the others", async () => {
    vi.useFakeTimers();
    try {
      const { port } = fakeUpdater();
      const store = createUpdateStore({ updater: port, now });
      store.subscribe(() => {
        throw new Error("broken screen");
      });
      const phases = recorded(store);
      await store.checkForUpdates(false);
      expect(phases).toEqual(["checking", "current"]);
      // ListenerSet reports the thrown error later instead of to the caller.
      expect(() => vi.runOnlyPendingTimers()).toThrow("broken screen");
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("installUpdate", () => {
  const now = () => 9_000;

  it("does nothing without a ready update", async () => {
    const { port, installAndRestart } = fakeUpdater();
    const store = createUpdateStore({ updater: port, now });
    await store.installUpdate();
    expect(store.state()).toEqual({ phase: "idle" });
    expect(installAndRestart).not.toHaveBeenCalled();
  });

  it("shows installing and hands over to the host", async () => {
    const { port, offer, installAndRestart } = fakeUpdater();
    offer();
    const store = createUpdateStore({ updater: port, now });
    await store.checkForUpdates(true);
    void store.installUpdate();
    expect(store.state()).toEqual({ phase: "installing", version: "0.1.1" });
    expect(installAndRestart).toHaveBeenCalledOnce();
  });

  it("a failed install ends failed, is not retried, and the next look fetches the release anew", async () => {
    const { port, offer, installAndRestart, download } = fakeUpdater();
    offer();
    installAndRestart.mockRejectedValueOnce(
      new Error("Velmaro cannot replace itself in /opt: Permission denied."),
    );
    const store = createUpdateStore({ updater: port, now });
    await store.checkForUpdates(true);
    await store.installUpdate();
    expect(store.state()).toEqual({ phase: "failed", message: FALLBACK_SENTENCE, at: 9_000 });
    await store.installUpdate();
    expect(installAndRestart).toHaveBeenCalledOnce();
    await store.checkForUpdates(true);
    expect(download).toHaveBeenCalledTimes(2);
    expect(store.state().phase).toBe("ready");
  });
});

describe("startUpdateChecks", () => {
  beforeEach(() => {
    vi.useFakeTimers({ now: 0 });
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  function scheduled(options: { held?: () => boolean; available?: boolean } = {}) {
    const fake = fakeUpdater();
    const touches = new EventTarget();
    const store = createUpdateStore({
      updater: { ...fake.port, available: options.available ?? true, check: fake.port.check },
      now: () => Date.now(),
      workHeld: options.held ?? (() => false),
      touches,
    });
    return { ...fake, store, touches };
  }

  it("started twice keeps one set of timers; the first look comes after a minute, then every half hour", async () => {
    const { store, port } = scheduled();
    const stop = store.startUpdateChecks();
    const again = store.startUpdateChecks();
    expect(vi.getTimerCount()).toBe(3);
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_MS - 1);
    expect(port.check).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(port.check).toHaveBeenCalledOnce();
    await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS - FIRST_CHECK_MS);
    expect(port.check).toHaveBeenCalledTimes(2);
    again();
    expect(vi.getTimerCount()).toBe(2);
    stop();
    expect(vi.getTimerCount()).toBe(0);
    // Stopped, it may be started again.
    store.startUpdateChecks();
    expect(vi.getTimerCount()).toBe(3);
  });

  it("where updates are not available, nothing is scheduled", () => {
    const { store } = scheduled({ available: false });
    store.startUpdateChecks();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("a quiet look never shows checking and a failed one never shows failed", async () => {
    const { store, port } = scheduled();
    port.check.mockRejectedValue(new Error("Couldn't connect"));
    const phases = recorded(store);
    store.startUpdateChecks();
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_MS + 2 * CHECK_EVERY_MS);
    expect(port.check).toHaveBeenCalledTimes(3);
    expect(phases).toEqual(["idle", "idle", "idle"]);
  });

  it("a ready update installs at the first one-minute tick five minutes after the last touch", async () => {
    const { store, offer, installAndRestart, touches } = scheduled();
    offer();
    store.startUpdateChecks();
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_MS);
    expect(store.state().phase).toBe("ready");
    // A key press at 1:30 holds it until 6:30, so the 7:00 tick installs, not 6:00.
    await vi.advanceTimersByTimeAsync(30_000);
    touches.dispatchEvent(new Event("keydown"));
    await vi.advanceTimersByTimeAsync(6 * QUIET_LOOK_MS - 90_000);
    expect(installAndRestart).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(QUIET_LOOK_MS);
    expect(installAndRestart).toHaveBeenCalledOnce();
    expect(store.state()).toEqual({ phase: "installing", version: "0.1.1" });
  });

  it("4 min 59 s after the last touch is not yet quiet", async () => {
    const { store, offer, installAndRestart, touches } = scheduled();
    offer();
    store.startUpdateChecks();
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_MS);
    // Touched 1 s after a tick: five ticks later it is 4:59 since, the sixth installs.
    await vi.advanceTimersByTimeAsync(1_000);
    touches.dispatchEvent(new Event("pointerdown"));
    await vi.advanceTimersByTimeAsync(5 * QUIET_LOOK_MS - 1_000);
    expect(installAndRestart).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(QUIET_LOOK_MS);
    expect(installAndRestart).toHaveBeenCalledOnce();
  });

  it("waits for as long as work on screen would be lost, then installs at the next tick", async () => {
    let held = true;
    const { store, offer, installAndRestart } = scheduled({ held: () => held });
    offer();
    store.startUpdateChecks();
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_MS + 60 * QUIET_LOOK_MS);
    expect(installAndRestart).not.toHaveBeenCalled();
    held = false;
    await vi.advanceTimersByTimeAsync(QUIET_LOOK_MS);
    expect(installAndRestart).toHaveBeenCalledOnce();
  });

  it("stopping takes away every touch listener it added", () => {
    const { store, touches } = scheduled();
    const added = vi.spyOn(touches, "addEventListener");
    const removed = vi.spyOn(touches, "removeEventListener");
    const stop = store.startUpdateChecks();
    stop();
    stop();
    expect(added.mock.calls.map((c) => [c[0], c[1]])).toEqual(removed.mock.calls.map((c) => [c[0], c[1]]));
    expect(added).toHaveBeenCalledTimes(3);
  });
});
