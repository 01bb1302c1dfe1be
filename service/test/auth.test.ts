import { createHash, randomBytes } from "node:crypto";
import { afterAll, beforeEach, describe, expect, it } from "vitest";
import { checkTotp, codeForStep, stepAt } from "../src/identity/totp.js";
import { DEMO, TWOSTEP_TOTP_SECRET, refusal, shape, startService, type Harness } from "./helpers.js";
import { TWOSTEP_RECOVERY_CODES } from "../src/seed/accounts.js";

let h: Harness;
beforeEach(async () => {
  if (h) h.service.app.reseed();
  else h = await startService();
});
afterAll(() => h.close());

const A = "/api/desk/v1";
const login = (email: string, password: string) =>
  h.call("POST", `${A}/auth/login`, { body: { email, password, device: "Velmaro 0.1.0 (test)" } });
const verify = (challenge: string, code: string) =>
  h.call("POST", `${A}/auth/login/verify`, { body: { challenge, code, device: "test" } });
const ticket = async () =>
  (await login(DEMO.twostep.email, DEMO.twostep.password)).body.mfa.challenge as string;
const codeNow = (offsetSteps = 0) => codeForStep(TWOSTEP_TOTP_SECRET, stepAt(Date.now()) + offsetSteps);

describe("RFC 6238", () => {
  it("matches the RFC's SHA-1 test vector at T = 59 s", () => {
    // secret "12345678901234567890" in base32; the RFC lists 94287082, whose last six digits are these
    expect(codeForStep("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ", stepAt(59_000))).toBe("287082");
  });

  it.each([
    ["the current step", 0, -1, { ok: true }],
    ["one step behind (drift)", -1, -1, { ok: true }],
    ["one step ahead (drift)", 1, -1, { ok: true }],
    ["two steps behind", -2, -1, { ok: false, reason: "wrong" }],
    ["a step already used", 0, Number.MAX_SAFE_INTEGER, { ok: false, reason: "replay" }],
  ])("%s", (_why, offset, lastStep, want) => {
    const now = Date.now();
    expect(
      checkTotp(TWOSTEP_TOTP_SECRET, codeForStep(TWOSTEP_TOTP_SECRET, stepAt(now) + offset), now, lastStep),
    ).toMatchObject(want);
  });
});

describe("password sign-in", () => {
  it("gives a token answer", async () => {
    const res = await login(DEMO.owner.email, DEMO.owner.password);
    expect(res.status).toBe(200);
    shape(res.body, { token: "string", expires_at: "string", user: "object" });
    expect(res.body.user.email).toBe(DEMO.owner.email);
    expect(Date.parse(res.body.expires_at)).toBeGreaterThan(Date.now());
  });

  it.each([
    ["the email in another case", "OWNER@demo.velmaro.test", DEMO.owner.password, 200],
    ["the username", "owner", DEMO.owner.password, 200],
    ["a wrong password", DEMO.owner.email, "nope", 401],
    ["an unknown account", "ghost@demo.velmaro.test", "whatever", 401],
  ])("%s", async (_why, email, password, status) => {
    const res = await login(email, password);
    expect(res.status).toBe(status);
    if (status === 401)
      expect(refusal(res).message).toBe("That email and password don't match an account on Velmaro.");
  });

  it("never keeps a password in the clear", () => {
    for (const user of h.service.app.state.users) expect(user.passwordHash).toMatch(/^scrypt\$/);
  });
});

describe("two-step sign-in", () => {
  it("a right password gives a ticket, and a right code a token", async () => {
    const first = await login(DEMO.twostep.email, DEMO.twostep.password);
    expect(first.status).toBe(200);
    shape(first.body.mfa, { challenge: "string", expires_at: "string" });
    expect(first.body.token).toBeUndefined();
    const res = await verify(first.body.mfa.challenge, codeNow());
    expect(res.status).toBe(200);
    expect(res.body.user.email).toBe(DEMO.twostep.email);
  });

  it("a second password within the minute is refused with mfa_wait", async () => {
    await ticket();
    const again = await login(DEMO.twostep.email, DEMO.twostep.password);
    expect(again.status).toBe(429);
    expect(refusal(again).reason).toBe("mfa_wait");
  });

  it.each([
    ["a wrong code", () => "000000", "wrong"],
    ["a code from two steps back", () => codeNow(-2), "wrong"],
  ])("%s is refused and the ticket lives on", async (_why, code, reason) => {
    const challenge = await ticket();
    const wrong = code() === codeNow() ? "111111" : code();
    const res = await verify(challenge, wrong);
    expect(refusal(res).reason).toBe(reason);
    expect((await verify(challenge, codeNow())).status).toBe(200);
  });

  it("a code used once is a replay the second time", async () => {
    const first = await ticket();
    expect((await verify(first, codeNow())).status).toBe(200);
    h.service.app.state.mfaTickets.clear(); // the minute's limit is not what this test is about
    const second = await ticket();
    const res = await verify(second, codeNow());
    expect(res.status).toBe(400);
    expect(refusal(res).reason).toBe("replay");
  });

  it("five wrong codes end the ticket with too_many", async () => {
    const challenge = await ticket();
    for (let i = 0; i < 4; i++) expect(refusal(await verify(challenge, "000000")).reason).toBe("wrong");
    expect(refusal(await verify(challenge, "000000")).reason).toBe("too_many");
    expect(refusal(await verify(challenge, codeNow())).reason).toBe("expired");
  });

  it.each([
    ["an unknown ticket", async () => "not-a-ticket"],
    [
      "a ticket past its time",
      async () => {
        const challenge = await ticket();
        h.service.app.state.mfaTickets.get(challenge)!.expiresAt = Date.now() - 1;
        return challenge;
      },
    ],
  ])("%s is expired", async (_why, make) => {
    const res = await verify(await make(), codeNow());
    expect(res.status).toBe(410);
    expect(refusal(res).reason).toBe("expired");
  });

  it("a recovery code works once, however it is typed", async () => {
    const [code] = TWOSTEP_RECOVERY_CODES;
    const res = await verify(await ticket(), code.toLowerCase());
    expect(res.status).toBe(200);
    h.service.app.state.mfaTickets.clear();
    expect(refusal(await verify(await ticket(), code)).reason).toBe("wrong");
  });
});

describe("single sign-on", () => {
  const verifier = () => randomBytes(32).toString("base64url");
  const challengeOf = (v: string) => createHash("sha256").update(v).digest("base64url");
  const sso = (v: string) => h.call("POST", `${A}/auth/sso`, { body: { verifier: v, device: "test" } });

  it("lists two providers whose start pages are on this origin", async () => {
    const res = await h.call("GET", `${A}/auth/providers`);
    expect(res.body.providers).toHaveLength(2);
    for (const p of res.body.providers) {
      expect(p.id).toMatch(/^[a-z]{2,20}$/);
      expect(p.start).toBe(`${h.base}/sso/${p.id}/start?challenge=`);
    }
  });

  it("is gone before the page opens, pending after, then signs in once", async () => {
    const v = verifier();
    expect(refusal(await sso(v)).code).toBe("gone");
    const pageRes = await h.call("GET", `/sso/google/start?challenge=${challengeOf(v)}`);
    expect(pageRes.status).toBe(200);
    expect(pageRes.text).toContain("Continue");
    expect(pageRes.text).toContain(DEMO.agent.email);
    expect((await sso(v)).body).toEqual({ status: "pending" });
    const cont = await h.call("POST", "/sso/google/continue", {
      raw: new URLSearchParams({ challenge: challengeOf(v), user: DEMO.agent.id }).toString(),
      headers: { "Content-Type": "application/x-www-form-urlencoded" },
    });
    expect(cont.status).toBe(200);
    const done = await sso(v);
    expect(done.status).toBe(200);
    expect(done.body.user.email).toBe(DEMO.agent.email);
    expect(refusal(await sso(v)).code).toBe("gone");
  });

  it("a verifier that does not hash to the challenge is never let in", async () => {
    const v = verifier();
    await h.call("GET", `/sso/microsoft/start?challenge=${challengeOf(v)}`);
    expect(refusal(await sso(verifier())).code).toBe("gone");
  });

  it("the two-step person gets a ticket, not a token", async () => {
    const v = verifier();
    await h.call("GET", `/sso/google/start?challenge=${challengeOf(v)}`);
    await h.call("POST", "/sso/google/continue", {
      raw: new URLSearchParams({ challenge: challengeOf(v), user: DEMO.twostep.id }).toString(),
      headers: { "Content-Type": "application/x-www-form-urlencoded" },
    });
    const res = await sso(v);
    expect(res.body.mfa.challenge).toEqual(expect.any(String));
  });

  it("refuses a Continue posted from another site", async () => {
    const v = verifier();
    await h.call("GET", `/sso/google/start?challenge=${challengeOf(v)}`);
    const res = await h.call("POST", "/sso/google/continue", {
      raw: new URLSearchParams({ challenge: challengeOf(v), user: DEMO.owner.id }).toString(),
      headers: { "Content-Type": "application/x-www-form-urlencoded", Origin: "https://evil.example" },
    });
    expect(res.status).toBe(403);
    expect((await sso(v)).body).toEqual({ status: "pending" });
  });

  it("a start page without a proper challenge says the link is broken", async () => {
    const res = await h.call("GET", "/sso/google/start?challenge=");
    expect(res.status).toBe(400);
    expect(res.text).toContain("broken");
  });
});

describe("me", () => {
  it.each([
    ["owner", 2],
    ["agent", 1],
    ["nobusiness", 0],
  ] as const)("%s has %i businesses", async (who, n) => {
    const res = await h.call("GET", `${A}/me`, { token: await h.login(who) });
    expect(res.body.user.email).toBe(DEMO[who].email);
    expect(res.body.tenants).toHaveLength(n);
    for (const t of res.body.tenants)
      shape(t, { id: "string", name: "string", brand: "object", status: "string" });
  });
});
