import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { DeskError } from "../../api/client";
import { useAction } from "./action";

function later<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe("useAction", () => {
  it.each([
    ["the service's sentence", { message: "Flag saved." }, "Done.", "Flag saved."],
    ["the named fallback when the answer has none", null, "Done.", "Done."],
    ["a blank message counts as none", { message: "  " }, "Done.", "Done."],
    ["nothing when no success text is named", {}, undefined, null],
  ])("a success shows %s", async (_n, answer, done, shown) => {
    const { result } = renderHook(() => useAction());
    await act(async () => {
      await result.current.run(async () => answer, { fallback: "That did not work.", done });
    });
    expect([result.current.ok, result.current.err]).toEqual([shown, null]);
  });

  it.each([
    [
      "the service's sentence",
      new DeskError("conflict", "That call is already flagged.", 409),
      "That call is already flagged.",
    ],
    ["the fallback for a failure without one", new TypeError("x is undefined"), "That did not work."],
  ])("a failure shows %s and clears the green note", async (_n, error, shown) => {
    const { result } = renderHook(() => useAction());
    act(() => result.current.say("Saved."));
    let outcome: unknown;
    await act(async () => {
      outcome = await result.current.run(
        async () => {
          throw error;
        },
        { fallback: "That did not work." },
      );
    });
    expect([result.current.ok, result.current.err]).toEqual([null, shown]);
    expect(outcome).toEqual({ ok: false, error });
  });

  it("is busy per key: a second press on one row is not sent, another row runs meanwhile", async () => {
    const { result } = renderHook(() => useAction());
    const a = later<null>();
    const b = later<null>();
    const sent: string[] = [];
    const go = (key: string, p: Promise<null>) =>
      result.current.run(
        () => {
          sent.push(key);
          return p;
        },
        { fallback: "x", key },
      );
    let first: Promise<unknown>;
    act(() => {
      first = go("A", a.promise);
    });
    await act(async () => {
      expect(await go("A", a.promise)).toBeNull();
    });
    act(() => void go("B", b.promise));
    expect(sent).toEqual(["A", "B"]);
    expect([result.current.busy("A"), result.current.busy("B"), result.current.busy()]).toEqual([
      true,
      true,
      true,
    ]);
    await act(async () => {
      b.resolve(null);
    });
    // B finishing leaves A busy: A's button stays off until A's own answer.
    expect([result.current.busy("A"), result.current.busy("B")]).toEqual([true, false]);
    await act(async () => {
      a.resolve(null);
      await first;
    });
    expect(result.current.busy()).toBe(false);
  });

  it("a silent action says nothing on failure but still reports it", async () => {
    const { result } = renderHook(() => useAction());
    let outcome: unknown;
    await act(async () => {
      outcome = await result.current.run(() => Promise.reject(new Error("x")), {
        fallback: "f",
        silent: true,
      });
    });
    expect(result.current.err).toBeNull();
    expect(outcome).toMatchObject({ ok: false });
  });
});
