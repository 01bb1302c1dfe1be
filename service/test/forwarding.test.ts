import { describe, expect, it } from "vitest";
import { HARBOR, refusal, shape, serviceForFile } from "./helpers.js";
import { waitFor } from "./wait.js";

const T = `/api/desk/v1/t/${HARBOR}`;

const s = serviceForFile();

const read = async () => (await s.h.call("GET", `${T}/forwarding`, { token: s.owner })).body;

describe("business forwarding", () => {
  it("answers the state, the numbers with their reasons, and the saved destinations", async () => {
    const res = await s.h.call("GET", `${T}/forwarding`, { token: s.owner });
    expect(res.status).toBe(200);
    shape(res.body, {
      state: "string",
      forwarding: "null",
      numbers: "array",
      destinations: "array",
      can_change: "boolean",
    });
    shape(res.body.numbers[0], {
      e164: "string",
      forwardable: "boolean",
      label: "string|null",
      why_not: "string|null",
    });
    shape(res.body.destinations[0], { id: "string", name: "string", e164: "string" });
    const fax = res.body.numbers.find((n: { forwardable: boolean }) => !n.forwardable);
    expect(fax.why_not).toMatch(/fax/i);
  });

  it.each([
    ["GET", "/forwarding"],
    ["POST", "/forwarding/start"],
    ["POST", "/forwarding/stop"],
    ["POST", "/forwarding/destinations"],
  ])("refuses %s %s without the numbers grant", async (method, path) => {
    const res = await s.h.call(method, `${T}${path}`, {
      token: s.agent,
      ...(method === "POST" ? { body: {} } : {}),
    });
    expect(res.status).toBe(403);
    expect(refusal(res).code).toBe("permission_denied");
  });

  it.each<[string, Record<string, unknown>, number]>([
    ["a number that can't be read", { to: "call Bob", name: "", until: "" }, 400],
    ["the business's own number", { to: "(239) 555-0100", name: "", until: "" }, 409],
    ["an end time already past", { to: "2395550111", name: "", until: "2001-01-01T00:00:00Z" }, 400],
    ["an end time that is not one", { to: "2395550111", name: "", until: "tomorrow" }, 400],
    [
      "an end over a month away",
      { to: "2395550111", name: "", until: new Date(Date.now() + 40 * 86_400_000).toISOString() },
      400,
    ],
  ])("refuses to start with %s", async (_why, body, status) => {
    const res = await s.h.call("POST", `${T}/forwarding/start`, { token: s.owner, body });
    expect(res.status).toBe(status);
    refusal(res);
    expect((await read()).state).toBe("off");
  });

  it("is asked for first and in force a few seconds later, then turns off the same way", async () => {
    const until = new Date(Date.now() + 3600_000).toISOString();
    const res = await s.h.call("POST", `${T}/forwarding/start`, {
      token: s.owner,
      body: { to: "+18005550199", name: "Coastal Answering Service", until },
    });
    expect(res.status).toBe(200);
    const asked = await read();
    expect(asked.state).toBe("turning_on");
    expect(asked.forwarding).toMatchObject({
      to: "+18005550199",
      name: "Coastal Answering Service",
      verified_at: null,
    });
    expect(Date.parse(asked.forwarding.until)).toBe(Date.parse(until));
    const on = await waitFor(async () => {
      const f = await read();
      return f.state === "on" && f;
    });
    expect(on.forwarding.verified_at).not.toBeNull();

    // a destination in use can't be removed
    const del = await s.h.call("DELETE", `${T}/forwarding/destinations/fd-answering`, { token: s.owner });
    expect(del.status).toBe(409);
    expect(refusal(del).message).toMatch(/right now/);

    // a stop takes effect at once: there is no state between that a client could mistake for on
    expect((await s.h.call("POST", `${T}/forwarding/stop`, { token: s.owner, body: {} })).status).toBe(200);
    expect(await read()).toMatchObject({ state: "off", forwarding: null });
  });

  it("saves, refuses twice and removes a destination", async () => {
    const add = await s.h.call("POST", `${T}/forwarding/destinations`, {
      token: s.owner,
      body: { name: "Manager", number: "(239) 555-0122" },
    });
    expect(add.status).toBe(200);
    const twice = await s.h.call("POST", `${T}/forwarding/destinations`, {
      token: s.owner,
      body: { name: "Again", number: "2395550122" },
    });
    expect(twice.status).toBe(409);
    expect(refusal(twice).message).toMatch(/already saved as Manager/);
    const saved = (await read()).destinations.find((d: { name: string }) => d.name === "Manager");
    expect(saved.e164).toBe("+12395550122");
    expect(
      (await s.h.call("DELETE", `${T}/forwarding/destinations/${saved.id}`, { token: s.owner })).status,
    ).toBe(200);
    expect(
      (await s.h.call("DELETE", `${T}/forwarding/destinations/${saved.id}`, { token: s.owner })).status,
    ).toBe(404);
  });
});

describe("the simulator's unconfirmed forwarding", () => {
  const unconfirm = (body: Record<string, unknown>) =>
    s.h.call("POST", "/__sim/forwarding-unconfirmed", { body });

  it("turns forwarding that is off into forwarding confirmed hours ago and not since", async () => {
    expect((await unconfirm({ tenant: HARBOR, hours: 3 })).status).toBe(200);
    const f = await read();
    expect(f.state).toBe("unconfirmed");
    expect(f.forwarding).toMatchObject({ to: "+18005550199", name: "Coastal Answering Service" });
    const age = Date.now() - Date.parse(f.forwarding.verified_at);
    expect(age).toBeGreaterThan(3 * 3600_000 - 60_000);
    expect(Date.parse(f.forwarding.since)).toBeLessThanOrEqual(Date.parse(f.forwarding.verified_at));
    // the owner can still stop it
    await s.h.call("POST", `${T}/forwarding/stop`, { token: s.owner, body: {} });
    expect((await read()).state).toBe("off");
  });

  it("keeps the destination of forwarding already on", async () => {
    await s.h.call("POST", `${T}/forwarding/start`, {
      token: s.owner,
      body: { to: "(239) 555-0177", name: "", until: "" },
    });
    await unconfirm({});
    expect((await read()).forwarding).toMatchObject({ to: "+12395550177", name: "" });
    await s.h.call("POST", `${T}/forwarding/stop`, { token: s.owner, body: {} });
  });

  it.each([
    ["an unknown business", { tenant: "nowhere" }, 404],
    ["hours that are not a number", { hours: "two" }, 400],
  ])("refuses %s", async (_why, body, status) => {
    const res = await unconfirm(body);
    expect(res.status).toBe(status);
    refusal(res);
  });
});

describe("forward my calls", () => {
  const mine = async (token: string) => s.h.call("GET", `${T}/me/forwarding`, { token });

  it("answers the person's own forwarding", async () => {
    const res = await mine(s.owner);
    expect(res.status).toBe(200);
    shape(res.body, {
      state: "string",
      enabled: "boolean",
      destination: "string|null",
      extension: "string",
      detail: "string|null",
    });
    expect(res.body.extension).toBe("101");
  });

  it.each<[string, Record<string, unknown>, number]>([
    ["a seven-digit part starting with 1", { enabled: true, destination: "(239) 155-0142" }, 400],
    ["twelve digits", { enabled: true, destination: "123456789012" }, 400],
    ["a business number", { enabled: true, destination: "239-555-0100" }, 409],
    ["no number at all", { enabled: true }, 400],
    ["a word for enabled", { enabled: "yes", destination: "2395550142" }, 400],
  ])("refuses %s", async (_why, body, status) => {
    const res = await s.h.call("PUT", `${T}/me/forwarding`, { token: s.agent, body });
    expect(res.status).toBe(status);
    refusal(res);
  });

  it("applies a change and then has it in force", async () => {
    const res = await s.h.call("PUT", `${T}/me/forwarding`, {
      token: s.agent,
      body: { enabled: true, destination: "1 (239) 555-0142" },
    });
    expect(res.status).toBe(200);
    expect(res.body).toMatchObject({
      state: "applying",
      enabled: true,
      destination: "+12395550142",
      extension: "102",
    });
    await waitFor(async () => (await mine(s.agent)).body.state === "active");
  });

  it("says when the phone system refused the number", async () => {
    await s.h.call("PUT", `${T}/me/forwarding`, {
      token: s.agent,
      body: { enabled: true, destination: "900-555-0142" },
    });
    const failed = await waitFor(async () => {
      const f = (await mine(s.agent)).body;
      return f.state === "failed" && f;
    });
    expect(failed.detail).toMatch(/premium-rate/);
  });

  it("answers conflict for somebody without an extension", async () => {
    await s.h.call("PATCH", `${T}/people/p-olivia`, {
      token: s.owner,
      body: { name: "Olivia Owens", email: "", mobile: "", extension: "" },
    });
    const res = await mine(s.owner);
    expect(res.status).toBe(409);
    expect(refusal(res).code).toBe("conflict");
  });
});
