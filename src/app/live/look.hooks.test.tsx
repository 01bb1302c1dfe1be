import { act, render } from "@testing-library/react";
import { useSyncExternalStore } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DeskError } from "../../api/client";
import type { HomeResponse } from "../../api/live";
import type { LookClient } from "./look";

// A session the test switches by hand: which business is open, and the client that asks for it.
const session = vi.hoisted(() => {
  const fns = new Set<() => void>();
  let snap: Record<string, unknown> = { phase: "ready", tenantId: null, client: null };
  return {
    get: () => snap,
    set(next: Record<string, unknown>) {
      snap = { ...snap, ...next };
      for (const fn of fns) fn();
    },
    subscribe(fn: () => void) {
      fns.add(fn);
      return () => fns.delete(fn);
    },
  };
});
vi.mock("../session", () => ({
  useSession: () => useSyncExternalStore(session.subscribe, session.get, session.get),
}));

const { onLiveEvents, startLive, useLive, useLiveEvents } = await import("./look");

const HOMES: Record<string, HomeResponse> = {
  acme: { needs: [{ kind: "voicemail", id: "v1", who: "Acme caller", detail: "" }] },
  bravo: { needs: [{ kind: "voicemail", id: "v2", who: "Bravo caller", detail: "" }] },
};

/** Answers each business's home at once; bravo's only when the test lets it. */
function client(hold: { bravo: boolean }) {
  const answer = async (path: string) => {
    const tenant = path.split("/")[5];
    if (path.includes("/home")) {
      while (tenant === "bravo" && hold.bravo) await new Promise((r) => setTimeout(r, 5));
      return HOMES[tenant];
    }
    if (path.includes("/badges")) return { total: 1, sms: 0, chat: 0 };
    throw new DeskError("not_found", "Not offered.", 404);
  };
  const c: LookClient = {
    connection: "live",
    get: <T,>(path: string) => answer(path) as Promise<T>,
    tryGet: <T,>(path: string) => answer(path).catch(() => null) as Promise<T | null>,
    stream: () => Promise.reject(new DeskError("not_found", "No stream.", 404)),
  };
  return c;
}

afterEach(() => session.set({ tenantId: null, client: null }));

describe("useLive", () => {
  it("never draws one business's items under another's name, not even for one frame", async () => {
    const hold = { bravo: true };
    session.set({ tenantId: "acme", client: client(hold) });
    const frames: Array<[unknown, string | undefined]> = [];
    function Probe() {
      const live = useLive();
      frames.push([session.get().tenantId, live.home?.needs[0]?.who]);
      return null;
    }
    render(<Probe />);
    await vi.waitFor(() => expect(frames.at(-1)).toEqual(["acme", "Acme caller"]));

    act(() => session.set({ tenantId: "bravo" }));
    await new Promise((r) => setTimeout(r, 30));
    expect(frames.filter(([t, who]) => t === "bravo" && who !== undefined)).toEqual([]);
    hold.bravo = false;
    await vi.waitFor(() => expect(frames.at(-1)).toEqual(["bravo", "Bravo caller"]));
    expect(frames.filter(([t, who]) => t === "bravo" && who === "Acme caller")).toEqual([]);
  });
});

describe("useLiveEvents", () => {
  it("runs for a batch holding one of its kinds, and only while the window is visible", async () => {
    vi.useFakeTimers();
    try {
      let fire: ((kind: string) => void) | null = null;
      const c = client({ bravo: false });
      const heard = vi.fn();
      function Screen() {
        useLiveEvents(["messages"], heard);
        return null;
      }
      render(<Screen />);
      const seen: string[][] = [];
      onLiveEvents((k) => seen.push([...k]));
      // The look joined directly, with a stream the test writes events into.
      const stop = startLive(
        {
          ...c,
          stream: (_p: string, signal: AbortSignal) =>
            new Promise<Response>((resolve) => {
              const body = new ReadableStream<Uint8Array>({
                start(ctrl) {
                  fire = (kind) => ctrl.enqueue(new TextEncoder().encode(`event: ${kind}\n\n`));
                },
              });
              signal.addEventListener("abort", () => body.cancel().catch(() => {}));
              resolve(new Response(body));
            }),
        },
        "acme",
      );
      await vi.advanceTimersByTimeAsync(10);
      fire!("calls");
      await vi.advanceTimersByTimeAsync(1_500);
      expect(heard).not.toHaveBeenCalled();
      fire!("messages");
      await vi.advanceTimersByTimeAsync(400);
      expect(heard).toHaveBeenCalledTimes(1);
      Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
      fire!("messages");
      await vi.advanceTimersByTimeAsync(400);
      expect(heard).toHaveBeenCalledTimes(1);
      expect(seen).toEqual([["calls"], ["messages"], ["messages"]]);
      stop();
    } finally {
      Object.defineProperty(document, "visibilityState", { value: "visible", configurable: true });
      vi.useRealTimers();
    }
  });
});
