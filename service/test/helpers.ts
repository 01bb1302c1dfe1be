import { afterAll, beforeAll, beforeEach } from "vitest";
import { codeForStep, stepAt } from "../src/identity/totp.js";
import { DEMO, HARBOR, LAKESIDE, TWOSTEP_TOTP_SECRET } from "../src/seed/accounts.js";
import { createService, defaultOptions, type Service } from "../src/server.js";
import type { ServiceOptions } from "../src/context.js";

export { DEMO, HARBOR, LAKESIDE, TWOSTEP_TOTP_SECRET };

export interface Answer {
  status: number;
  headers: Headers;
  body: any; // eslint-disable-line @typescript-eslint/no-explicit-any
  text: string;
}

export interface Harness {
  service: Service;
  base: string;
  api: string;
  /** a request to this service; `path` is absolute ("/healthz") */
  call(
    method: string,
    path: string,
    init?: { token?: string; body?: unknown; raw?: string | Buffer; headers?: Record<string, string> },
  ): Promise<Answer>;
  /** signs a demo person in with their password and gives the token */
  login(who: "owner" | "agent" | "nobusiness"): Promise<string>;
  /** the two-step person, through the code step */
  loginTwoStep(): Promise<string>;
  close(): Promise<void>;
}

export async function startService(overrides: Partial<ServiceOptions> = {}): Promise<Harness> {
  const service = createService(defaultOptions({ port: 0, quiet: true, ...overrides }), () => undefined);
  const port = await service.listen();
  const base = `http://127.0.0.1:${port}`;
  const call: Harness["call"] = async (method, path, init = {}) => {
    const headers: Record<string, string> = { ...init.headers };
    if (init.token) headers.Authorization = `Bearer ${init.token}`;
    let body: string | Buffer | undefined = init.raw;
    if (init.body !== undefined) {
      body = JSON.stringify(init.body);
      headers["Content-Type"] ??= "application/json";
    }
    const res = await fetch(base + path, { method, headers, body });
    const buf = Buffer.from(await res.arrayBuffer());
    const text = buf.toString("utf8");
    let parsed: unknown = null;
    if ((res.headers.get("content-type") ?? "").includes("json")) parsed = JSON.parse(text);
    return { status: res.status, headers: res.headers, body: parsed, text };
  };
  const login = async (who: "owner" | "agent" | "nobusiness") => {
    const account = DEMO[who];
    const res = await call("POST", "/api/desk/v1/auth/login", {
      body: { email: account.email, password: account.password, device: "Velmaro 0.1.0 (test)" },
    });
    if (res.status !== 200) throw new Error(`login ${who}: ${res.status} ${res.text}`);
    return res.body.token as string;
  };
  const loginTwoStep = async () => {
    const first = await call("POST", "/api/desk/v1/auth/login", {
      body: { email: DEMO.twostep.email, password: DEMO.twostep.password, device: "test" },
    });
    const code = codeForStep(TWOSTEP_TOTP_SECRET, stepAt(Date.now()));
    const res = await call("POST", "/api/desk/v1/auth/login/verify", {
      body: { challenge: first.body.mfa.challenge, code, device: "test" },
    });
    if (res.status !== 200) throw new Error(`two-step: ${res.status} ${res.text}`);
    return res.body.token as string;
  };
  return { service, base, api: "/api/desk/v1", call, login, loginTwoStep, close: () => service.close() };
}

/** Asserts the error body every refusal carries, and returns it. */
export function refusal(res: Answer): { code: string; message: string; [k: string]: unknown } {
  const error = res.body?.error;
  if (
    !error ||
    typeof error.code !== "string" ||
    typeof error.message !== "string" ||
    error.message.length < 10
  ) {
    throw new Error(`not an error body (${res.status}): ${res.text}`);
  }
  if (!/[.!?]$/.test(error.message)) throw new Error(`not a sentence: ${error.message}`);
  return error;
}

/** Checks that `value` has every listed field with the listed JSON type ("string|null" allowed). */
export function shape(value: Record<string, unknown>, fields: Record<string, string>): void {
  for (const [key, want] of Object.entries(fields)) {
    const got = value[key] === null ? "null" : Array.isArray(value[key]) ? "array" : typeof value[key];
    if (!want.split("|").includes(got))
      throw new Error(`${key}: wanted ${want}, got ${got} (${JSON.stringify(value[key])})`);
  }
}

export interface Running {
  h: Harness;
  /** tokens of the signed-in demo owner and agent */
  owner: string;
  agent: string;
}

/** One service for a test file, with the owner and the agent signed in. With `fresh`, every test
 * starts from a reseeded state (and so with new tokens). */
export function serviceForFile(
  options: { fresh?: boolean; overrides?: Partial<ServiceOptions> } = {},
): Running {
  const running = {} as Running;
  const signIn = async () => {
    running.owner = await running.h.login("owner");
    running.agent = await running.h.login("agent");
  };
  beforeAll(async () => {
    running.h = await startService(options.overrides);
    if (!options.fresh) await signIn();
  });
  if (options.fresh) {
    beforeEach(async () => {
      running.h.service.app.reseed();
      await signIn();
    });
  }
  afterAll(() => running.h?.close());
  return running;
}
