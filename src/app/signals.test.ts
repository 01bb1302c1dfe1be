import { describe, expect, it } from "vitest";
import { onSignal, signal } from "./signals";

describe("signals", () => {
  it("calls listeners in subscription order, past one that fails, until unsubscribed", () => {
    const calls: string[] = [];
    const offs = [
      onSignal("forwarding", () => calls.push("banner")),
      onSignal("forwarding", () => {
        throw new Error("refresh failed");
      }),
      onSignal("forwarding", () => calls.push("screen")),
    ];
    expect(() => signal("forwarding")).not.toThrow();
    expect(calls).toEqual(["banner", "screen"]);

    offs[0]();
    signal("forwarding");
    expect(calls).toEqual(["banner", "screen", "screen"]);
    offs.forEach((off) => off());
    signal("forwarding");
    expect(calls).toHaveLength(3);
  });

  it("calls a function subscribed twice twice, and one unsubscribe removes one", () => {
    let n = 0;
    const fn = () => n++;
    const off = onSignal("forwarding", fn);
    const off2 = onSignal("forwarding", fn);
    signal("forwarding");
    off();
    signal("forwarding");
    off2();
    expect(n).toBe(3);
  });
});
