import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { HARBOR, LAKESIDE, refusal, startService, type Harness } from "./helpers.js";

let h: Harness;
beforeAll(async () => {
  h = await startService();
});
afterAll(() => h.close());

const arrive = (body: unknown, headers: Record<string, string> = {}) =>
  h.call("POST", "/__sim/arrive", { body, headers });
const biz = (tenant = HARBOR) => h.service.app.state.businesses.get(tenant)!;

describe("the simulator", () => {
  it.each([
    ["text", () => biz().textMessages.length],
    ["call", () => biz().calls.length],
    ["voicemail", () => biz().voicemails.length],
    ["chat", () => biz().chatMessages.length],
    ["fax", () => biz().faxes.length],
  ])("a %s arrives in the state", async (kind, count) => {
    const before = count();
    const res = await arrive({ kind });
    expect(res.status).toBe(200);
    expect(res.body).toMatchObject({ kind, tenant: HARBOR, id: expect.any(String) });
    expect(count()).toBe(before + 1);
  });

  it("reaches the business it is told", async () => {
    const before = biz(LAKESIDE).faxes.length;
    await arrive({ kind: "fax", tenant: LAKESIDE });
    expect(biz(LAKESIDE).faxes.length).toBe(before + 1);
  });

  it("an arrived voicemail is new and has audio", async () => {
    const res = await arrive({ kind: "voicemail" });
    const vm = biz().voicemails.find((v) => v.id === res.body.id)!;
    expect(vm).toMatchObject({ heard: false, mediaKey: "sim-voicemail" });
  });

  it("refuses to be driven from a web page", async () => {
    const res = await arrive({ kind: "text" }, { Origin: "http://127.0.0.1:1420" });
    expect(res.status).toBe(403);
    refusal(res);
  });

  it("reset brings the seed back and ends every session", async () => {
    const token = await h.login("owner");
    await arrive({ kind: "text" });
    const seeded = biz().textMessages.length;
    const res = await h.call("POST", "/__sim/reset");
    expect(res.status).toBe(200);
    expect(biz().textMessages.length).toBeLessThan(seeded);
    expect((await h.call("GET", "/api/desk/v1/me", { token })).status).toBe(401);
  });
});
