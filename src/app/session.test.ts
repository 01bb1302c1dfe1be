// @vitest-environment node
import { createHash } from "node:crypto";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { OFFLINE_SENTENCE } from "../api/client";
import { createBridge, type StoredCredential } from "../platform/bridge";
import { installFakeHost, type FakeHost } from "../platform/fake-host";
import {
  SESSION_ENDED_NOTICE,
  SIGNED_OUT_BODY,
  SIGNED_OUT_TITLE,
  createSessionStore,
  startRetryDelay,
  type Session,
  type SessionStore,
} from "./session";

// ---- a small programmable service over real HTTP ----

type Reply = [status: number, body?: unknown];
type Route = (req: { body: Record<string, unknown>; auth: string | undefined }) => Reply | Promise<Reply>;

interface Heard {
  route: string;
  auth: string | undefined;
  body: Record<string, unknown>;
}

let server: Server;
let origin = "";
let routes: Record<string, Route> = {};
let heard: Heard[] = [];

const ann = { email: "ann@example.com", name: "Ann Lee" };
const acme = { id: "acme", name: "Acme Dental", brand: { name: "Velmaro" }, status: "active" };
const bolt = { id: "bolt co", name: "Bolt", brand: { name: null }, status: "past_due" };
const acmeContext = {
  tenant: { name: "Acme Dental" },
  brand: { name: null },
  grants: ["calls.view", "calls.originate"],
  features: { providers_rooms: true },
};
const tokenAnswer = (token: string) => ({
  token,
  expires_at: "2030-01-01T00:00:00Z",
  user: { email: ann.email },
});
const refusal = (status: number, code: string, message: string, extra: object = {}): Reply => [
  status,
  { error: { code, message, ...extra } },
];

function defaultRoutes(tenants: object[] = [acme]): Record<string, Route> {
  return {
    "GET /api/desk/v1/me": ({ auth }) =>
      auth === "Bearer good" || auth === "Bearer fresh"
        ? [200, { user: ann, tenants }]
        : refusal(401, "unauthenticated", "Expired."),
    "GET /api/desk/v1/t/acme/context": () => [200, acmeContext],
    "GET /api/desk/v1/t/bolt%20co/context": () => [200, { ...acmeContext, tenant: { name: "Bolt" } }],
    "GET /api/desk/v1/t/acme/home": ({ auth }) =>
      auth === "Bearer good" ? [200, {}] : refusal(401, "unauthenticated", "Expired."),
    "POST /api/desk/v1/auth/login": () => [200, tokenAnswer("fresh")],
    "POST /api/desk/v1/auth/logout": () => [200, {}],
  };
}

beforeAll(async () => {
  server = createServer((req, res) => {
    let text = "";
    req.on("data", (c) => (text += c));
    req.on("end", async () => {
      const route = `${req.method} ${req.url}`;
      const body = text ? (JSON.parse(text) as Record<string, unknown>) : {};
      heard.push({ route, auth: req.headers.authorization, body });
      const handler = routes[route];
      const [status, answer] = handler ? await handler({ body, auth: req.headers.authorization }) : [404];
      res.writeHead(status, { "Content-Type": "application/json" });
      res.end(answer === undefined ? "" : JSON.stringify(answer));
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(async () => {
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
});

// ---- the window around the store ----

let host: FakeHost;
let stored: StoredCredential | null;
let focus: EventTarget;

beforeEach(() => {
  routes = defaultRoutes();
  heard = [];
  stored = null;
  focus = new EventTarget();
  host = installFakeHost({
    credential_load: () => stored,
    credential_save: (args) => {
      stored = args?.cred as StoredCredential;
      return null;
    },
    credential_clear: () => {
      stored = null;
      return null;
    },
  });
});

afterEach(() => {
  host.uninstall();
  vi.useRealTimers();
});

function open(portal = origin): { store: SessionStore; s: () => Session; phases: string[] } {
  const store = createSessionStore(portal, {
    bridge: createBridge({ distribution: "direct" }),
    focusTarget: focus,
  });
  const phases: string[] = [store.getSnapshot().phase];
  store.subscribe(() => {
    const phase = store.getSnapshot().phase;
    if (phases[phases.length - 1] !== phase) phases.push(phase);
  });
  return { store, s: () => store.getSnapshot(), phases };
}

/** Waits on real I/O (fake timers may be on) until `check` holds. */
async function until(check: () => boolean, what = "the condition"): Promise<void> {
  const end = performance.now() + 3_000;
  while (!check()) {
    if (performance.now() > end) throw new Error(`Timed out waiting for ${what}`);
    await new Promise((resolve) => setImmediate(resolve));
  }
}

const notifications = () => host.sent("notify_send").map((a) => [a?.title, a?.body, a?.extra]);
const trayStates = () => host.sent("tray_set_connection").map((a) => a?.state);
const asked = (route: string) => heard.filter((h) => h.route === route);

async function deadOrigin(): Promise<string> {
  const s = createServer();
  await new Promise<void>((resolve) => s.listen(0, "127.0.0.1", resolve));
  const port = (s.address() as AddressInfo).port;
  await new Promise((resolve) => s.close(resolve));
  return `http://127.0.0.1:${port}`;
}

async function signedInTo(tenants: object[]) {
  routes = defaultRoutes(tenants);
  stored = { token: "good", expiresAt: "2030-01-01T00:00:00Z", account: ann.email };
  const w = open();
  await w.store.restore();
  return w;
}

// ---- restoring at start ----

describe("restoring at start", () => {
  it("without a stored credential lands on sign-in, tells the tray, and says nothing", async () => {
    const { store, s, phases } = open();
    await store.restore();
    expect(phases).toEqual(["starting", "signed-out"]);
    expect(s().notice).toBeNull();
    expect(trayStates()).toEqual(["signed-out"]);
    expect(heard).toEqual([]);
    expect(s().secureStore).toBe(true);
  });

  it("a credential without a token, or a refused load, counts as none", async () => {
    stored = { token: "", expiresAt: "", account: "" };
    const a = open();
    await a.store.restore();
    expect(a.s().phase).toBe("signed-out");
    host.answer("credential_load", () => {
      throw new Error("The keyring is locked.");
    });
    const b = open();
    await b.store.restore();
    expect(b.s().phase).toBe("signed-out");
    expect(heard).toEqual([]);
  });

  it("one business opens without the picker", async () => {
    const { s, phases } = await signedInTo([acme]);
    expect(s().opening).toBe("acme");
    await until(() => s().phase === "ready", "ready");
    expect(phases).toEqual(["starting", "picking", "ready"]);
    expect(s()).toMatchObject({ tenantId: "acme", user: ann, opening: null, conn: "live" });
    expect(s().ctx?.tenant.name).toBe("Acme Dental");
    expect(s().can("calls.originate")).toBe(true);
    expect(s().can("calls")).toBe(false);
  });

  it("two businesses wait on the picker; none stays on the picker", async () => {
    const two = await signedInTo([acme, bolt]);
    expect(two.s()).toMatchObject({ phase: "picking", tenantId: null, opening: null });
    expect(two.s().tenants.map((t) => t.id)).toEqual(["acme", "bolt co"]);
    expect(two.s().tenants[1].brand.name).toBeNull();
    const none = await signedInTo([]);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(none.s()).toMatchObject({ phase: "picking", tenants: [], opening: null });
    expect(asked("GET /api/desk/v1/t/acme/context")).toHaveLength(0);
  });

  it("runs once however often it is asked", async () => {
    stored = { token: "good", expiresAt: "", account: ann.email };
    routes = defaultRoutes([acme, bolt]);
    const { store } = open();
    await Promise.all([store.restore(), store.restore()]);
    await store.restore();
    expect(asked("GET /api/desk/v1/me")).toHaveLength(1);
  });

  it("a refused token ends with the notice and one notification, and forgets the credential", async () => {
    stored = { token: "stale", expiresAt: "", account: ann.email };
    const { store, s } = open();
    await store.restore();
    expect(s()).toMatchObject({ phase: "signed-out", notice: SESSION_ENDED_NOTICE, conn: "signed-out" });
    expect(stored).toBeNull();
    expect(s().client.token).toBeNull();
    await until(() => notifications().length > 0, "the notification");
    expect(notifications()).toEqual([[SIGNED_OUT_TITLE, SIGNED_OUT_BODY, null]]);
  });

  it("another refusal (not the token's, not the service's fault) clears without a notice", async () => {
    stored = { token: "good", expiresAt: "", account: ann.email };
    routes["GET /api/desk/v1/me"] = () => refusal(403, "permission_denied", "No desk access.");
    const { store, s } = open();
    await store.restore();
    expect(s()).toMatchObject({ phase: "signed-out", notice: null });
    expect(stored).toBeNull();
    expect(notifications()).toEqual([]);
  });

  it.each([
    ["unreachable", "offline"],
    ["failing with 503", "503"],
  ])(
    "a service %s keeps the credential, waits with a growing pause, and retries on focus",
    async (_name, how) => {
      vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
      stored = { token: "good", expiresAt: "", account: ann.email };
      let down = true;
      const portal = how === "offline" ? await deadOrigin() : origin;
      const me = routes["GET /api/desk/v1/me"];
      routes["GET /api/desk/v1/me"] = (req) =>
        down ? refusal(503, "unavailable", "Velmaro is being updated. Try again in a minute.") : me(req);
      const meAsks = vi.spyOn(globalThis, "fetch");
      const tries = () => meAsks.mock.calls.filter(([url]) => String(url).endsWith("/api/desk/v1/me")).length;
      const { store, s } = open(portal);
      let failures = 0;
      store.subscribe(() => {
        if (s().startProblem) failures++;
      });
      await store.restore();
      const sentence =
        how === "offline" ? OFFLINE_SENTENCE : "Velmaro is being updated. Try again in a minute.";
      expect(s()).toMatchObject({ phase: "starting", startProblem: sentence, notice: null });
      expect(stored?.token).toBe("good");
      expect(s().client.token).toBe("good");
      expect(tries()).toBe(1);

      // About 5 s, then 15 s: nothing before each pause is over.
      await vi.advanceTimersByTimeAsync(4_999);
      expect(tries()).toBe(1);
      await vi.advanceTimersByTimeAsync(1);
      await until(() => failures === 2, "the second try to fail");
      await vi.advanceTimersByTimeAsync(14_999);
      expect(tries()).toBe(2);
      await vi.advanceTimersByTimeAsync(1);
      await until(() => failures === 3, "the third try to fail");
      expect(s().phase).toBe("starting");

      // Focus asks at once; now the service answers.
      down = false;
      if (how === "offline") s().client.setBaseUrl(origin);
      focus.dispatchEvent(new Event("focus"));
      await until(() => s().phase === "ready", "ready after focus");
      expect(tries()).toBe(4);
      expect(s()).toMatchObject({ startProblem: null, tenantId: "acme" });
      // No more tries once it succeeded.
      await vi.advanceTimersByTimeAsync(120_000);
      focus.dispatchEvent(new Event("focus"));
      expect(tries()).toBe(4);
      meAsks.mockRestore();
    },
  );

  it("the pause grows 5 s, 15 s, 30 s, then every minute", () => {
    expect([0, 1, 2, 3, 4, 10].map(startRetryDelay)).toEqual([5_000, 15_000, 30_000, 60_000, 60_000, 60_000]);
  });

  it("Sign out while waiting stops the retries and forgets the credential", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    stored = { token: "good", expiresAt: "", account: ann.email };
    const { store, s } = open(await deadOrigin());
    await store.restore();
    expect(s().phase).toBe("starting");
    await s().signOut();
    expect(s()).toMatchObject({ phase: "signed-out", notice: null, startProblem: null });
    expect(stored).toBeNull();
    const calls = host.calls.length;
    await vi.advanceTimersByTimeAsync(120_000);
    focus.dispatchEvent(new Event("focus"));
    expect(host.calls.length).toBe(calls);
    expect(notifications()).toEqual([]);
  });
});

// ---- signing in ----

describe("signing in with a password", () => {
  it("keeps the credential, asks who signed in, and sends the device label", async () => {
    const { store, s } = open();
    await store.restore();
    expect(await s().signIn(" ann@example.com ", "pw")).toEqual({ kind: "signed-in" });
    expect(stored).toEqual({ token: "fresh", expiresAt: "2030-01-01T00:00:00Z", account: ann.email });
    expect(asked("POST /api/desk/v1/auth/login")[0].body).toEqual({
      email: " ann@example.com ",
      password: "pw",
      device: "Velmaro 0.1.0 (Linux)",
    });
    await until(() => s().phase === "ready");
    expect(s().client.token).toBe("fresh");
  });

  it("outside the host the device is a browser and the credential is not secure", async () => {
    host.uninstall();
    const store = createSessionStore(origin, { bridge: createBridge(), focusTarget: null });
    await store.restore();
    expect(store.getSnapshot().secureStore).toBe(false);
    await store.getSnapshot().signIn("ann@example.com", "pw");
    expect(asked("POST /api/desk/v1/auth/login")[0].body.device).toBe("Velmaro 0.1.0 (browser)");
  });

  it("a refused password (401) stays signed out with the service's sentence, and the tray stays signed out", async () => {
    routes["POST /api/desk/v1/auth/login"] = () =>
      refusal(401, "unauthenticated", "That email and password don't match an account.");
    const { store, s } = open();
    await store.restore();
    await expect(s().signIn("ann@example.com", "nope")).rejects.toMatchObject({ status: 401 });
    expect(s()).toMatchObject({
      phase: "signed-out",
      error: "That email and password don't match an account.",
      notice: null,
    });
    expect(trayStates()).toEqual(["signed-out"]);
    expect(notifications()).toEqual([]);
    // The next attempt starts clean.
    routes["POST /api/desk/v1/auth/login"] = () => [200, tokenAnswer("fresh")];
    await s().signIn("ann@example.com", "pw");
    expect(s().error).toBeNull();
  });

  it('a failure without a sentence reads "Sign-in failed."', async () => {
    routes["POST /api/desk/v1/auth/login"] = () => [500];
    const { store, s } = open();
    await store.restore();
    await expect(s().signIn("a", "b")).rejects.toBeTruthy();
    expect(s().error).toBe("Something went wrong. Try again in a moment.");
    routes["POST /api/desk/v1/auth/login"] = () => [200, { neither: true }];
    await expect(s().signIn("a", "b")).rejects.toBeTruthy();
    expect(s().error).toBe("Sign-in failed.");
  });

  it.each([
    [
      "saving the credential is refused",
      () =>
        host.answer("credential_save", () => {
          throw new Error("The keyring is locked.");
        }),
      "Sign-in failed.",
    ],
    [
      "asking who signed in fails",
      () => (routes["GET /api/desk/v1/me"] = () => refusal(500, "boom", "The service tripped.")),
      "The service tripped.",
    ],
  ])("when %s, everything is undone", async (_name, breakIt, sentence) => {
    const { store, s } = open();
    await store.restore();
    breakIt();
    await expect(s().signIn("ann@example.com", "pw")).rejects.toBeTruthy();
    expect(s()).toMatchObject({ phase: "signed-out", error: sentence });
    expect(s().client.token).toBeNull();
    expect(stored).toBeNull();
    expect(host.sent("credential_clear").length).toBeGreaterThan(0);
  });
});

describe("the code step", () => {
  const inAMinute = () => new Date(Date.now() + 60_000).toISOString();

  it("a two-step answer opens the code step; the code finishes the sign-in", async () => {
    const expires = inAMinute();
    routes["POST /api/desk/v1/auth/login"] = () => [
      200,
      { mfa: { challenge: "ticket-1", expires_at: expires } },
    ];
    routes["POST /api/desk/v1/auth/login/verify"] = ({ body }) =>
      body.code === "123456"
        ? [200, tokenAnswer("fresh")]
        : refusal(401, "unauthenticated", "Wrong code.", { reason: "wrong" });
    const { store, s } = open();
    await store.restore();
    const result = await s().signIn("Ann@Example.com", "pw");
    expect(result).toEqual({
      kind: "code",
      pending: { challenge: "ticket-1", expiresAt: expires, account: ann.email },
    });
    if (result.kind !== "code") throw new Error("expected the code step");
    await expect(s().verifyCode(result.pending, "000000")).rejects.toMatchObject({
      extra: { reason: "wrong" },
    });
    expect(s()).toMatchObject({ phase: "signed-out", error: null });
    expect(await s().verifyCode(result.pending, "123456")).toEqual({ kind: "signed-in" });
    expect(asked("POST /api/desk/v1/auth/login/verify")[1].body).toEqual({
      challenge: "ticket-1",
      code: "123456",
      device: "Velmaro 0.1.0 (Linux)",
    });
    await until(() => s().phase === "ready");
  });

  it.each([
    ["more than 15 s left", 60_000, true],
    ["15 s or less left", 15_000, false],
  ])(
    "mfa_wait within the minute offers the earlier ticket again when it has %s",
    async (_n, leftMs, offered) => {
      const expires = new Date(Date.now() + leftMs).toISOString();
      let first = true;
      routes["POST /api/desk/v1/auth/login"] = () => {
        if (first) {
          first = false;
          return [200, { mfa: { challenge: "ticket-1", expires_at: expires } }];
        }
        return refusal(429, "rate_limited", "Wait a minute before signing in again.", { reason: "mfa_wait" });
      };
      const { store, s } = open();
      await store.restore();
      await s().signIn("ann@example.com", "pw");
      const again = s().signIn(" ANN@example.com", "pw");
      if (offered) {
        expect(await again).toMatchObject({ kind: "code", pending: { challenge: "ticket-1" } });
        expect(s().error).toBeNull();
      } else {
        await expect(again).rejects.toMatchObject({ extra: { reason: "mfa_wait" } });
        expect(s().error).toBe("Wait a minute before signing in again.");
      }
    },
  );
  it.each(["expired", "too_many"])(
    "a ticket ended with %s is not offered again when the next password step meets mfa_wait",
    async (reason) => {
      const expires = inAMinute();
      let first = true;
      routes["POST /api/desk/v1/auth/login"] = () => {
        if (first) {
          first = false;
          return [200, { mfa: { challenge: "ticket-1", expires_at: expires } }];
        }
        return refusal(429, "rate_limited", "Wait a minute before signing in again.", { reason: "mfa_wait" });
      };
      routes["POST /api/desk/v1/auth/login/verify"] = () =>
        refusal(401, "unauthenticated", "Sign in with your password again.", { reason });
      const { store, s } = open();
      await store.restore();
      const result = await s().signIn("ann@example.com", "pw");
      if (result.kind !== "code") throw new Error("expected the code step");
      await expect(s().verifyCode(result.pending, "000000")).rejects.toMatchObject({ extra: { reason } });
      await expect(s().signIn("ann@example.com", "pw")).rejects.toMatchObject({
        extra: { reason: "mfa_wait" },
      });
      expect(s().error).toBe("Wait a minute before signing in again.");
    },
  );
});

describe("signing in in the browser", () => {
  const provider = () => ({
    id: "google",
    label: "Continue with Google",
    start: `${origin}/sso/google/start?challenge=`,
  });

  it("opens the start page with the S256 challenge, waits through early gone and pending, then signs in", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const replies: Reply[] = [
      refusal(410, "gone", "That sign-in has finished."),
      [200, { status: "pending" }],
      [200, tokenAnswer("fresh")],
    ];
    routes["POST /api/desk/v1/auth/sso"] = () => replies.shift()!;
    const { store, s } = open();
    await store.restore();
    const opened: string[] = [];
    const result = s().signInWith(provider(), new AbortController().signal, (url) => opened.push(url));
    await until(() => asked("POST /api/desk/v1/auth/sso").length === 1, "the first ask");
    const [page] = host.sent("page_open").map((a) => a?.url as string);
    expect(opened).toEqual([page]);
    const verifier = asked("POST /api/desk/v1/auth/sso")[0].body.verifier as string;
    const challenge = createHash("sha256").update(verifier).digest("base64url");
    expect(page).toBe(provider().start + challenge);
    expect(page).not.toContain(verifier);
    for (const n of [2, 3]) {
      await vi.advanceTimersByTimeAsync(2_000);
      await until(() => asked("POST /api/desk/v1/auth/sso").length === n, `ask ${n}`);
    }
    expect(await result).toEqual({ kind: "signed-in" });
    expect(stored?.token).toBe("fresh");
  });

  it("a ticket from the browser opens the code step, never resumable", async () => {
    routes["POST /api/desk/v1/auth/sso"] = () => [
      200,
      { mfa: { challenge: "t", expires_at: "2030-01-01T00:00:00Z" } },
    ];
    const { store, s } = open();
    await store.restore();
    expect(await s().signInWith(provider(), new AbortController().signal, () => {})).toEqual({
      kind: "code",
      pending: { challenge: "t", expiresAt: "2030-01-01T00:00:00Z", account: "" },
    });
  });

  it("a refusal is thrown, never put in the session's error", async () => {
    routes["POST /api/desk/v1/auth/sso"] = () => [200, { status: "pending" }];
    const { store, s } = open();
    await store.restore();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    routes["POST /api/desk/v1/auth/sso"] = () => refusal(403, "permission_denied", "Not for this account.");
    await expect(s().signInWith(provider(), new AbortController().signal, () => {})).rejects.toMatchObject({
      message: "Not for this account.",
    });
    expect(s().error).toBeNull();
  });

  it("cancel ends the asking", async () => {
    routes["POST /api/desk/v1/auth/sso"] = () => [200, { status: "pending" }];
    const { store, s } = open();
    await store.restore();
    const ctl = new AbortController();
    const result = s().signInWith(provider(), ctl.signal, () => {});
    await until(() => asked("POST /api/desk/v1/auth/sso").length === 1);
    ctl.abort();
    expect(await result).toEqual({ kind: "cancelled" });
  });

  it("a start page outside the portal is never opened", async () => {
    const { store, s } = open();
    await store.restore();
    const elsewhere = { id: "evil", label: "Evil", start: "https://idp.example/start?challenge=" };
    await expect(s().signInWith(elsewhere, new AbortController().signal, () => {})).rejects.toMatchObject({
      code: "invalid_path",
    });
    expect(host.sent("page_open")).toEqual([]);
  });
});

// ---- signed in ----

describe("a 401 underneath somebody", () => {
  it("ends the session once, however many requests were refused together", async () => {
    const { s } = await signedInTo([acme]);
    await until(() => s().phase === "ready");
    const w = s();
    routes["GET /api/desk/v1/t/acme/home"] = () => refusal(401, "unauthenticated", "Expired.");
    await Promise.all([1, 2, 3].map(() => w.client.tryGet("/api/desk/v1/t/acme/home")));
    await w.client.tryGet("/api/desk/v1/t/acme/home");
    expect(s()).toMatchObject({
      phase: "signed-out",
      notice: SESSION_ENDED_NOTICE,
      tenantId: null,
      ctx: null,
      user: null,
      tenants: [],
    });
    await until(() => notifications().length > 0, "the notification");
    expect(notifications()).toEqual([[SIGNED_OUT_TITLE, SIGNED_OUT_BODY, null]]);
    expect(stored).toBeNull();
    expect(s().can("calls.view")).toBe(false);
    // Later refusals change nothing more.
    await w.client.tryGet("/api/desk/v1/t/acme/home");
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(notifications()).toHaveLength(1);
  });

  it("tells the businesses' listeners when the open business changes", async () => {
    routes = defaultRoutes([acme]);
    stored = { token: "good", expiresAt: "", account: ann.email };
    const { store, s } = open();
    const seen: Array<string | null> = [];
    store.onTenantChange((id) => seen.push(id));
    await store.restore();
    await until(() => s().phase === "ready");
    await s().signOut();
    expect(seen).toEqual(["acme", null]);
  });
});

describe("signing out", () => {
  it("forgets locally first, then tells the service with the token it had", async () => {
    const { s } = await signedInTo([acme]);
    await until(() => s().phase === "ready");
    const order: string[] = [];
    host.answer("credential_clear", () => {
      order.push("credential cleared");
      stored = null;
      return null;
    });
    routes["POST /api/desk/v1/auth/logout"] = () => {
      order.push("logout");
      return [200, {}];
    };
    await s().signOut();
    expect(s()).toMatchObject({ phase: "signed-out", notice: null, tenantId: null, user: null });
    expect(s().client.token).toBeNull();
    await until(() => order.length === 2, "the logout");
    expect(order).toEqual(["credential cleared", "logout"]);
    expect(asked("POST /api/desk/v1/auth/logout")[0].auth).toBe("Bearer good");
    expect(notifications()).toEqual([]);
    expect(trayStates().at(-1)).toBe("signed-out");
  });

  it("while the service is unreachable still signs out, without the ended-session notice", async () => {
    const { s } = await signedInTo([acme, bolt]);
    s().client.setBaseUrl(await deadOrigin());
    await s().signOut();
    expect(s()).toMatchObject({ phase: "signed-out", notice: null });
    expect(stored).toBeNull();
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(s().notice).toBeNull();
    expect(notifications()).toEqual([]);
  });

  it("a late answer from before the sign-out lands nowhere", async () => {
    let release: (r: Reply) => void = () => {};
    routes = defaultRoutes([acme, bolt]);
    stored = { token: "good", expiresAt: "", account: ann.email };
    const { store, s } = open();
    await store.restore();
    routes["GET /api/desk/v1/t/acme/context"] = () => new Promise<Reply>((resolve) => (release = resolve));
    const opening = s().openTenant("acme");
    await until(() => asked("GET /api/desk/v1/t/acme/context").length === 1);
    await s().signOut();
    release([200, acmeContext]);
    await opening;
    expect(s()).toMatchObject({ phase: "signed-out", tenantId: null, ctx: null });
  });
});

describe("opening a business", () => {
  it("encodes the id, and a failure stays on the picker with the sentence", async () => {
    const { s } = await signedInTo([acme, bolt]);
    expect(s().can("calls.view")).toBe(false);
    routes["GET /api/desk/v1/t/acme/context"] = () => refusal(403, "suspended", "Acme is suspended.");
    await s().openTenant("acme");
    expect(s()).toMatchObject({ phase: "picking", error: "Acme is suspended.", tenantId: null });
    routes["GET /api/desk/v1/t/acme/context"] = () => [500, "not json"];
    await s().openTenant("acme");
    expect(s().error).toBe("Something went wrong. Try again in a moment.");
    await s().openTenant("bolt co");
    expect(s()).toMatchObject({ phase: "ready", tenantId: "bolt co", error: null });
    expect(asked("GET /api/desk/v1/t/bolt%20co/context")).toHaveLength(1);
  });

  it("a context without grants grants nothing", async () => {
    routes = defaultRoutes([acme]);
    routes["GET /api/desk/v1/t/acme/context"] = () => [200, { tenant: { name: "Acme" } }];
    stored = { token: "good", expiresAt: "", account: ann.email };
    const { store, s } = open();
    await store.restore();
    await until(() => s().phase === "ready");
    expect(s().ctx).toEqual({ tenant: { name: "Acme" }, brand: { name: null }, grants: [], features: {} });
    expect(s().can("calls.view")).toBe(false);
  });
});
