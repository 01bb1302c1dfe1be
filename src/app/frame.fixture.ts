// Test fixture for the frame's component tests: the shared test service (src/test/serve.ts), a fake
// host, and the window's session signed in through them. Never imported by the app.
import { configure } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, vi } from "vitest";
import { startDesk, type Desk } from "../test/serve";
import { installFakeHost, type FakeHost } from "../platform/fake-host";
import type { StoredCredential } from "../platform/bridge";
import { createSession, getSession } from "./session";
import { resetFrame } from "./frame";
import { setIntent } from "./intents";
import { installIcons } from "../ui/icons";

// The machine running these is shared and slow at times; a real request can outlast the default second.
configure({ asyncUtilTimeout: 5_000 });
vi.setConfig({ testTimeout: 20_000 });

export { DROP, refusal, startDesk, type Desk, type Handler, type Reply } from "../test/serve";

export const OWNER = { email: "olivia@example.test", name: "Olivia Owens" };

export function tenant(id: string, name: string, status = "active", brand: string | null = null) {
  return { id, name, brand: { name: brand }, status };
}

export function context(name: string, grants: string[], features: Record<string, unknown> = {}) {
  return { tenant: { name }, brand: { name: null }, grants, features };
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
