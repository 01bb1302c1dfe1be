import { describe, expect, it } from "vitest";
import { HARBOR, LAKESIDE, refusal, shape, serviceForFile } from "./helpers.js";

const s = serviceForFile();

describe("help and the phone system", () => {
  it.each([
    [HARBOR, true],
    [LAKESIDE, false],
  ])("answers %s's help record to anybody in it", async (tenant, published) => {
    const res = await s.h.call("GET", `/api/desk/v1/t/${tenant}/help`, { token: s.owner });
    expect(res.status).toBe(200);
    shape(res.body, { account: "object", issues: "array", provider: "object", diagnostics_policy: "string" });
    shape(res.body.account, { tenant: "string", management_mode: "string", partner: "string|null" });
    shape(res.body.provider, {
      published: "boolean",
      name: "string|null",
      support_email: "string|null",
      support_phone: "string|null",
    });
    expect(res.body.provider.published).toBe(published);
    for (const issue of res.body.issues) shape(issue, { what: "string", why: "string" });
    expect((await s.h.call("GET", `/api/desk/v1/t/${HARBOR}/help`, { token: s.agent })).status).toBe(200);
  });

  it("names a phone that is not registered, and stops once it is", async () => {
    const T = `/api/desk/v1/t/${HARBOR}`;
    const issues = async () =>
      (await s.h.call("GET", `${T}/help`, { token: s.owner })).body.issues.map(
        (i: { what: string }) => i.what,
      );
    expect(await issues()).toContain("Operatory 1 is not registered");
    const biz = s.h.service.app.state.businesses.get(HARBOR)!;
    biz.devices.find((d) => d.label === "Operatory 1")!.regStatus = "registered";
    expect(await issues()).not.toContain("Operatory 1 is not registered");
  });

  it("answers the phone system with its numbers and where they go", async () => {
    const res = await s.h.call("GET", `/api/desk/v1/t/${LAKESIDE}/phone-system`, { token: s.owner });
    expect(res.status).toBe(200);
    shape(res.body, {
      configured: "boolean",
      live: "object",
      has_unpublished_changes: "boolean",
      numbers: "array",
      editing: "object",
    });
    shape(res.body.live, { version: "number", published_at: "string" });
    shape(res.body.numbers[0], { e164: "string", goes_to: "string" });
  });

  it("refuses the phone system to a person without the numbers grant", async () => {
    const res = await s.h.call("GET", `/api/desk/v1/t/${HARBOR}/phone-system`, { token: s.agent });
    expect(res.status).toBe(403);
    refusal(res);
  });
});
