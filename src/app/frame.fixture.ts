// Test fixture for the frame's component tests: a real HTTP service answering only the routes a test
// names, a fake host, and the window's session signed in through them. Never imported by the app.
import { createServer, type Server } from "node:http";
import { configure } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, vi } from "vitest";
import type { AddressInfo } from "node:net";
import { installFakeHost, type FakeHost } from "../platform/fake-host";
import type { StoredCredential } from "../platform/bridge";
import { createSession, getSession } from "./session";
import { resetFrame } from "./frame";
import { setIntent } from "./intents";
import { installIcons } from "../ui/icons";

// The machine running these is shared and slow at times; a real request can outlast the default second.
configure({ asyncUtilTimeout: 5_000 });
vi.setConfig({ testTimeout: 20_000 });

export type Reply = [status: number, body?: unknown];
/** A handler answering this drops the connection unanswered: the service went away mid-request. */
export const DROP = "drop";
export type Handler = (req: {
  body: Record<string, unknown>;
  auth: string | undefined;
}) => Reply | typeof DROP | Promise<Reply | typeof DROP>;

export interface Desk {
  origin: string;
  /** Routes as "METHOD /path", replaced freely by a test. */
  routes: Record<string, Handler>;
  heard: Array<{ route: string; body: Record<string, unknown> }>;
  close(): Promise<void>;
}

export const OWNER = { email: "olivia@example.test", name: "Olivia Owens" };

export function tenant(id: string, name: string, status = "active", brand: string | null = null) {
  return { id, name, brand: { name: brand }, status };
}

export function context(name: string, grants: string[], features: Record<string, unknown> = {}) {
  return { tenant: { name }, brand: { name: null }, grants, features };
}

export const refusal = (status: number, code: string, message: string, extra: object = {}): Reply => [
  status,
  { error: { code, message, ...extra } },
];

export async function startDesk(): Promise<Desk> {
  const desk: Desk = { origin: "", routes: {}, heard: [], close: async () => {} };
  const server: Server = createServer((req, res) => {
    let text = "";
    req.on("data", (c) => (text += c));
    req.on("end", async () => {
      const route = `${req.method} ${req.url}`;
      let body: Record<string, unknown> = {};
      try {
        body = text ? JSON.parse(text) : {};
      } catch {
        // A body that is not JSON is heard as empty.
      }
      desk.heard.push({ route, body });
      const handler = desk.routes[route];
      const reply = handler
        ? await handler({ body, auth: req.headers.authorization })
        : refusal(404, "not_found", "Not here.");
      if (reply === DROP) {
        req.socket.destroy();
        return;
      }
      const [status, answer] = reply;
      res.writeHead(status, { "Content-Type": "application/json" });
      res.end(answer === undefined ? "" : JSON.stringify(answer));
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  desk.origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  desk.close = async () => {
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
  };
  return desk;
}

/** Waits on real I/O until `check` holds. */
export async function until(check: () => boolean, what = "the condition", ms = 3_000): Promise<void> {
  const end = performance.now() + ms;
  while (!check()) {
    if (performance.now() > end) throw new Error(`Timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
}

export interface WindowSetup {
  tenants?: ReturnType<typeof tenant>[];
  grants?: string[];
  features?: Record<string, unknown>;
  /** Signed in already (a stored credential), or not. */
  signedIn?: boolean;
  hostAnswers?: Parameters<typeof installFakeHost>[0];
  /** Routes that replace the defaults above before the window opens. */
  routes?: Desk["routes"];
}

/**
 * A fresh window against `desk`: fake host, the session created as the application creates it, and
 * (when signed in with one business) waited for until a business is open.
 */
export async function openWindow(desk: Desk, setup: WindowSetup = {}): Promise<FakeHost> {
  const tenants = setup.tenants ?? [tenant("biz", "Harbor Dental")];
  const grants = setup.grants ?? ["calls.view", "calls.originate", "messages.view", "faxes.view"];
  desk.routes["GET /api/desk/v1/me"] = () => [200, { user: OWNER, tenants }];
  for (const t of tenants)
    desk.routes[`GET /api/desk/v1/t/${encodeURIComponent(t.id)}/context`] = () => [
      200,
      context(t.name, grants, setup.features),
    ];
  desk.routes["POST /api/desk/v1/auth/logout"] ??= () => [200, {}];
  Object.assign(desk.routes, setup.routes);

  let stored: StoredCredential | null =
    setup.signedIn === false
      ? null
      : { token: "good", expiresAt: "2030-01-01T00:00:00Z", account: OWNER.email };
  const host = installFakeHost({
    credential_load: () => stored,
    credential_save: (args) => {
      stored = args?.cred as StoredCredential;
      return null;
    },
    credential_clear: () => {
      stored = null;
      return null;
    },
    ...setup.hostAnswers,
  });
  resetFrame();
  const store = createSession(desk.origin, { focusTarget: null });
  await store.restore();
  if (setup.signedIn !== false && tenants.length === 1)
    await until(() => getSession().phase === "ready", "ready");
  return host;
}

export interface FileWindow {
  desk: Desk;
  /** The fake host of the window the test opened, uninstalled after each test. */
  host: FakeHost | null;
}

/**
 * One service for the test file, and a clean window for each test: no routes, nothing heard,
 * empty storage, no pending intent, and the previous test's fake host gone.
 */
export function deskPerFile(): FileWindow {
  const w: FileWindow = { desk: undefined as unknown as Desk, host: null };
  beforeAll(async () => {
    w.desk = await startDesk();
    installIcons();
  });
  afterAll(() => w.desk.close());
  beforeEach(() => {
    w.desk.routes = {};
    w.desk.heard = [];
    localStorage.clear();
    sessionStorage.clear();
    setIntent(null);
  });
  afterEach(() => {
    w.host?.uninstall();
    w.host = null;
  });
  return w;
}
