import { describe, expect, it } from "vitest";
import { HARBOR, LAKESIDE, refusal, shape, serviceForFile } from "./helpers.js";
import { openEvents, waitFor } from "./wait.js";

const T = `/api/desk/v1/t/${HARBOR}`;

const s = serviceForFile();

type Obj = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any
const board = async (token = s.owner, tenant = HARBOR): Promise<Obj> =>
  (await s.h.call("GET", `/api/desk/v1/t/${tenant}/live-calls`, { token })).body;

describe("live calls", () => {
  it("answers the board with every state of call", async () => {
    const b = await board();
    shape(b, {
      state: "string",
      as_of: "string",
      calls: "array",
      names: "object",
      may_take: "boolean",
      may_monitor: "boolean",
      mine: "array",
      beep: "boolean",
    });
    for (const c of b.calls) {
      shape(c, {
        id: "string",
        state: "string",
        started_at: "string",
        answered_at: "string|null",
        parked: "object|null",
        from: "string",
        from_name: "string|null",
        to: "string",
        extensions: "array",
        direction: "string",
        can_monitor: "boolean",
        can_whisper: "boolean",
      });
    }
    expect(b.state).toBe("live");
    expect(b.calls.map((c: Obj) => c.state).sort()).toEqual(["connected", "held", "parked", "ringing"]);
    expect(b.mine).toEqual([
      { extension_id: "ext-101", number: "101", phones: ["Front desk 1", "Olivia's iPhone"] },
    ]);
  });

  it("scopes the board like the call history", async () => {
    const b = await board(s.agent);
    expect(b.calls.map((c: Obj) => c.extensions)).toEqual([["102"]]);
    expect(b).toMatchObject({ may_take: false, may_monitor: false });
  });

  it("says a business without a live source has none", async () => {
    expect(await board(s.owner, LAKESIDE)).toMatchObject({ state: "no_source", calls: [] });
  });

  it("rings the desk phone to take a parked caller, who is then on the call", async () => {
    const parked = (await board()).calls.find((c: Obj) => c.state === "parked");
    const stream = await openEvents(s.h, s.owner, HARBOR);
    const res = await s.h.call("POST", `${T}/live-calls/take`, {
      token: s.owner,
      body: { call_id: parked.id, extension_id: null },
    });
    expect(res.status).toBe(200);
    expect(res.body.message).toMatch(/extension 101 will ring.*\*701/);
    await stream.next("live_calls");
    stream.close();
    await waitFor(
      async () => (await board()).calls.find((c: Obj) => c.id === parked.id).state === "connected",
    );
    const again = await s.h.call("POST", `${T}/live-calls/take`, {
      token: s.owner,
      body: { call_id: parked.id, extension_id: null },
    });
    expect(again.status).toBe(409);
  });

  it.each<[string, string, Obj, string, number]>([
    ["whisper on a call nobody here is on", "monitor", { mode: "whisper" }, "ringing", 409],
    ["a mode that doesn't exist", "monitor", { mode: "shout" }, "connected", 400],
    [
      "an extension that isn't yours",
      "monitor",
      { mode: "listen", extension_id: "ext-102" },
      "connected",
      404,
    ],
    ["listening in without the right", "monitor", { mode: "listen" }, "connected", 403],
    ["taking a call without the right", "take", {}, "connected", 403],
    ["a call that has ended", "take", { call_id: "lc0" }, "parked", 404],
  ])("refuses %s", async (why, action, body, state, status) => {
    const call = (await board()).calls.find((c: Obj) => c.state === state) ?? { id: "lc0" };
    const token = why.includes("without the right") ? s.agent : s.owner;
    const res = await s.h.call("POST", `${T}/live-calls/${action}`, {
      token,
      body: { call_id: call.id, extension_id: null, ...body },
    });
    expect(res.status).toBe(status);
    refusal(res);
  });

  it("rings the desk phone to listen in, and says nothing about anybody listening yet", async () => {
    const call = (await board()).calls.find(
      (c: Obj) => c.state === "connected" && c.can_whisper && !c.extensions.includes("101"),
    );
    const res = await s.h.call("POST", `${T}/live-calls/monitor`, {
      token: s.owner,
      body: { call_id: call.id, mode: "listen", extension_id: "ext-101" },
    });
    expect(res.status).toBe(200);
    expect(res.body.message).toMatch(/will ring/);
  });
});
