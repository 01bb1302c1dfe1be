import { act, renderHook, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DeskError } from "../../api/client";
import { useLoad, type LoadOptions } from "./load";

/** A read whose answers the test hands out one by one, in any order. */
function reads<T>() {
  const pending: { resolve: (v: T) => void; reject: (e: unknown) => void; signal: AbortSignal }[] = [];
  const read = vi.fn(
    (signal: AbortSignal) =>
      new Promise<T>((resolve, reject) => {
        pending.push({ resolve, reject, signal });
      }),
  );
  return { read, pending };
}

const OPTS: LoadOptions = { fallback: "Voicemail could not be loaded." };
const refused = new DeskError("permission_denied", "You cannot see voicemail on this account.", 403);
const down = new DeskError("upstream_failed", "The phone system did not answer.", 502);

afterEach(() => vi.useRealTimers());

describe("useLoad", () => {
  it("shows the first answer, then keeps rows through a failed reload with the sentence as a note", async () => {
    const { read, pending } = reads<string[]>();
    const { result } = renderHook(() => useLoad(read, [], OPTS));
    expect(result.current).toMatchObject({ data: null, reading: true, error: null });
    await act(async () => pending[0].resolve(["a", "b"]));
    expect(result.current).toMatchObject({ data: ["a", "b"], reading: false });

    let done: Promise<void>;
    act(() => {
      done = result.current.reload();
    });
    expect(result.current.reading).toBe(true);
    await act(async () => {
      pending[1].reject(down);
      await done;
    });
    expect(result.current).toMatchObject({ data: ["a", "b"], note: down.message, error: null });

    // A later successful read, quiet or asked for, takes the stale note away.
    act(() => result.current.quiet());
    await act(async () => pending[2].resolve(["a"]));
    expect(result.current).toMatchObject({ data: ["a"], note: null });
  });

  it.each([
    ["the first read", "asked"],
    ["a background read that overlaps the first", "quiet"],
  ] as const)(
    "the first load always ends: %s failing gives the error with its sentence",
    async (_n, which) => {
      const { read, pending } = reads<string[]>();
      const { result } = renderHook(() => useLoad(read, [], OPTS));
      if (which === "quiet") {
        // A background read never queues behind one that is running.
        act(() => result.current.quiet());
        expect(read).toHaveBeenCalledTimes(1);
      }
      await act(async () => pending[0].reject(new Error("socket hang up")));
      expect(result.current).toMatchObject({
        data: null,
        error: "Voicemail could not be loaded.",
        reading: false,
      });
    },
  );

  it("a background failure after rows are shown says nothing", async () => {
    const { read, pending } = reads<number>();
    const { result } = renderHook(() => useLoad(read, [], OPTS));
    await act(async () => pending[0].resolve(1));
    act(() => result.current.quiet());
    await act(async () => pending[1].reject(down));
    expect(result.current).toMatchObject({ data: 1, note: null, error: null });
  });

  it("a late answer never overwrites a newer one", async () => {
    const { read, pending } = reads<string>();
    const { result } = renderHook(() => useLoad(read, [], OPTS));
    act(() => void result.current.reload());
    await act(async () => pending[1].resolve("newer"));
    await act(async () => pending[0].resolve("older"));
    expect(result.current.data).toBe("newer");
  });

  it("an answer asked under other inputs is dropped once the inputs change", async () => {
    const { read, pending } = reads<string>();
    const { result, rerender } = renderHook(({ range }) => useLoad(read, [range], OPTS), {
      initialProps: { range: "today" },
    });
    rerender({ range: "week" });
    expect(read).toHaveBeenCalledTimes(2);
    await act(async () => pending[0].resolve("today's rows"));
    expect(result.current.data).toBeNull();
    await act(async () => pending[1].resolve("the week's rows"));
    expect(result.current.data).toBe("the week's rows");
  });

  it("a fresh read is sent while another runs, and the one that left before it is not the last word", async () => {
    const { read, pending } = reads<string>();
    const { result } = renderHook(() => useLoad(read, [], OPTS));
    await act(async () => pending[0].resolve("on"));
    act(() => result.current.quiet());
    act(() => result.current.quiet());
    expect(read).toHaveBeenCalledTimes(2);
    act(() => result.current.fresh());
    expect(read).toHaveBeenCalledTimes(3);
    await act(async () => pending[2].resolve("off"));
    await act(async () => pending[1].resolve("on, from before the stop"));
    expect(result.current.data).toBe("off");
    // Quiet about failures all the same.
    act(() => result.current.fresh());
    await act(async () => pending[3].reject(down));
    expect(result.current).toMatchObject({ data: "off", note: null, error: null });
  });

  it("a write's answer taken as the data is not overwritten by a read sent before it", async () => {
    const { read, pending } = reads<string>();
    const { result } = renderHook(() => useLoad(read, [], OPTS));
    await act(async () => pending[0].resolve("applying"));
    act(() => result.current.quiet());
    act(() => result.current.take("saved, applying"));
    await act(async () => pending[1].resolve("active, before the save"));
    expect(result.current.data).toBe("saved, applying");
    // A read sent after it speaks as usual.
    act(() => result.current.quiet());
    await act(async () => pending[2].resolve("saved, active"));
    expect(result.current.data).toBe("saved, active");
  });

  it("latestOnly applies an answer only when no later read was sent", async () => {
    const { read, pending } = reads<string>();
    const { result } = renderHook(() => useLoad(read, [], { ...OPTS, latestOnly: true }));
    act(() => void result.current.reload());
    await act(async () => pending[0].resolve("older"));
    expect(result.current.data).toBeNull();
    await act(async () => pending[1].resolve("newer"));
    expect(result.current.data).toBe("newer");
  });

  it("permission_denied becomes the no-permission state and stops background reads", async () => {
    const { read, pending } = reads<number>();
    const { result } = renderHook(() => useLoad(read, [], OPTS));
    await act(async () => pending[0].reject(refused));
    expect(result.current).toMatchObject({ denied: true, error: null, reading: false });
    act(() => result.current.quiet());
    expect(read).toHaveBeenCalledTimes(1);
  });

  it("asks nothing when the grants rule the area out", () => {
    const { read } = reads<number>();
    const { result } = renderHook(() => useLoad(read, [], { ...OPTS, allowed: false }));
    act(() => result.current.quiet());
    expect(read).not.toHaveBeenCalled();
    expect(result.current).toMatchObject({ denied: true, reading: false });
  });

  it("gives up on a read that never answers, even one that ignores its signal", async () => {
    vi.useFakeTimers();
    const { read, pending } = reads<number>();
    const { result } = renderHook(() => useLoad(read, [], { ...OPTS, timeoutMs: 10_000 }));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(10_000);
    });
    expect(pending[0].signal.aborted).toBe(true);
    expect(result.current).toMatchObject({ error: OPTS.fallback, reading: false });
    // Its answer, arriving after all, is not applied over the failure.
    await act(async () => pending[0].resolve(5));
    expect(result.current.data).toBeNull();
  });

  it("update changes the rows shown, and nothing before the first answer", async () => {
    const { read, pending } = reads<{ heard: boolean }>();
    const { result } = renderHook(() => useLoad(read, [], OPTS));
    act(() => result.current.update(() => ({ heard: true })));
    expect(result.current.data).toBeNull();
    await act(async () => pending[0].resolve({ heard: false }));
    act(() => result.current.update((cur) => ({ ...cur, heard: true })));
    expect(result.current.data).toEqual({ heard: true });
  });

  it("sets nothing after the screen has gone", async () => {
    const { read, pending } = reads<number>();
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { unmount } = renderHook(() => useLoad(read, [], OPTS));
    unmount();
    await act(async () => pending[0].resolve(1));
    await waitFor(() => expect(errors).not.toHaveBeenCalled());
    errors.mockRestore();
  });
});
