// The one test service: a real HTTP server answering only the routes a test names, so a component
// or a screen is driven through the real client over a real socket, failures and slow answers
// included. Never imported by the application.
//
// Routes are keyed "METHOD /path". A key with a query ("GET /a?b=1") must match the whole address;
// one without matches any query; `:name` stands for one path segment and reaches the handler as
// `params.name`. Keys without `:` are tried first.
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { configure } from "@testing-library/react";
import { afterAll, beforeAll, beforeEach, vi } from "vitest";
import { DeskClient } from "../api/client";

export type Reply = [status: number, body?: unknown];
/** An answer that is not JSON: a recording, a picture, or a broken body. */
export interface Bytes {
  status: number;
  type: string;
  bytes: Uint8Array | string;
}
/** A handler answering this drops the connection unanswered: the service went away mid-request. */
export const DROP = "drop";
export type Answer = Reply | Bytes | typeof DROP;

export interface Asked {
  method: string;
  /** The address as sent, query included. */
  url: string;
  /** The address without its query. */
  path: string;
  query: URLSearchParams;
  /** The `:name` segments of the route that matched. */
  params: Record<string, string>;
  /** The JSON body; a body that is not JSON is heard as empty. */
  body: Record<string, unknown>;
  auth: string | undefined;
}

export type Handler = (req: Asked) => Answer | Promise<Answer>;
/** A handler, or one answer given every time. */
export type Route = Handler | Answer;

export interface Desk {
  origin: string;
  /** Routes as "METHOD /path", replaced freely by a test. */
  routes: Record<string, Route>;
  /** Every request, in order, as "METHOD /url" with its body. */
  heard: Array<{ route: string; body: Record<string, unknown> }>;
  close(): Promise<void>;
}

export const refusal = (status: number, code: string, message: string, extra: object = {}): Reply => [
  status,
  { error: { code, message, ...extra } },
];

export const bytes = (type: string, data: Uint8Array | string | number[], status = 200): Bytes => ({
  status,
  type,
  bytes: Array.isArray(data) ? Uint8Array.from(data) : data,
});

const answerOf = (route: Route, req: Asked): Answer | Promise<Answer> =>
  typeof route === "function" ? route(req) : route;

/** Answers in turn, one per request; the last one stands for every later request. */
export function inTurn(...routes: Route[]): Handler {
  let n = 0;
  return (req) => answerOf(routes[Math.min(n++, routes.length - 1)], req);
}

export interface Held {
  route: Handler;
  /** Requests waiting for their answer. */
  readonly waiting: number;
  /** Answers the oldest `n` waiting requests (all of them by default). */
  release(n?: number): void;
}

/** Holds every request until the test releases it: for answers that overlap or come late. */
export function hold(route: Route): Held {
  const queue: Array<() => void> = [];
  return {
    route: (req) => new Promise<Answer>((resolve) => queue.push(() => resolve(answerOf(route, req)))),
    get waiting() {
      return queue.length;
    },
    release(n = queue.length) {
      for (const go of queue.splice(0, n)) go();
    },
  };
}

function match(routes: Desk["routes"], method: string, url: string, path: string) {
  const exact = routes[`${method} ${url}`] ?? routes[`${method} ${path}`];
  if (exact) return { route: exact, params: {} };
  const segments = path.split("/");
  for (const [key, route] of Object.entries(routes)) {
    const space = key.indexOf(" ");
    if (key.slice(0, space) !== method || !key.includes("/:")) continue;
    const wanted = key.slice(space + 1).split("/");
    if (wanted.length !== segments.length) continue;
    const params: Record<string, string> = {};
    const fits = wanted.every((part, i) => {
      if (part.startsWith(":")) {
        params[part.slice(1)] = decodeURIComponent(segments[i]);
        return segments[i] !== "";
      }
      return part === segments[i];
    });
    if (fits) return { route, params };
  }
  return null;
}

export async function startDesk(): Promise<Desk> {
  const desk: Desk = { origin: "", routes: {}, heard: [], close: async () => {} };
  const server: Server = createServer((req, res) => {
    let text = "";
    req.on("data", (c) => (text += c));
    req.on("end", async () => {
      const method = req.method ?? "GET";
      const url = req.url ?? "/";
      const [path, search = ""] = url.split("?", 2);
      let body: Record<string, unknown> = {};
      try {
        body = text ? JSON.parse(text) : {};
      } catch {
        // Heard as empty; the route decides what a broken body means.
      }
      desk.heard.push({ route: `${method} ${url}`, body });
      const found = match(desk.routes, method, url, path);
      const asked: Asked = {
        method,
        url,
        path,
        query: new URLSearchParams(search),
        params: found?.params ?? {},
        body,
        auth: req.headers.authorization,
      };
      const answer = found ? await answerOf(found.route, asked) : refusal(404, "not_found", "Not here.");
      if (answer === DROP) {
        req.socket.destroy();
        return;
      }
      if (!Array.isArray(answer)) {
        res.writeHead(answer.status, { "Content-Type": answer.type });
        res.end(answer.bytes);
        return;
      }
      const [status, json] = answer;
      res.writeHead(status, { "Content-Type": "application/json" });
      res.end(json === undefined ? "" : JSON.stringify(json));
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

// What `useSession` hands a screen under test; `testSession` below is what the test's mock returns.
export interface TestSession {
  client: DeskClient;
  tenantId: string | null;
  can: (grant: string) => boolean;
  ctx: null;
}

let current: TestSession | null = null;

/** The stand-in for `useSession` in a test that mocks `app/session` (see `serveScreen`). */
export function testSession(): TestSession {
  if (!current) throw new Error("serveScreen() has not started its service yet");
  return current;
}

export interface ScreenDesk {
  /** The service of this test file (started before the first test). */
  readonly desk: Desk;
  /** Routes as "METHOD /path", emptied before each test; `base` is the business's path. */
  routes: Desk["routes"];
  heard: Desk["heard"];
  /** The business's base path, "/api/desk/v1/t/{tenant}". */
  base: string;
  /** The grants the person holds in this test; back to the file's own before each test. */
  grants: string[];
}

/**
 * One service for a screen's test file and a clean slate for each test. The file mocks the session
 * so the screen's `useSession` is this service's:
 *
 *   vi.mock("../../app/session", async (original) => ({
 *     ...(await original<typeof import("../../app/session")>()),
 *     useSession: (await import("../../test/serve")).testSession,
 *   }));
 *   const svc = serveScreen({ grants: ["calls.view"] });
 *   svc.routes[`GET ${svc.base}/voicemails`] = [200, { … }];
 */
export function serveScreen({ tenant = "acme", grants = [] as string[] } = {}): ScreenDesk {
  // The machine running these is shared and slow at times; a real request can outlast a second.
  configure({ asyncUtilTimeout: 5_000 });
  vi.setConfig({ testTimeout: 20_000 });
  let desk: Desk | null = null;
  const svc: ScreenDesk = {
    get desk() {
      if (!desk) throw new Error("the test service starts before the first test");
      return desk;
    },
    get routes() {
      return svc.desk.routes;
    },
    set routes(next) {
      svc.desk.routes = next;
    },
    get heard() {
      return svc.desk.heard;
    },
    base: `/api/desk/v1/t/${encodeURIComponent(tenant)}`,
    grants: [...grants],
  };
  beforeAll(async () => {
    desk = await startDesk();
    const client = new DeskClient(desk.origin);
    client.setToken("tok");
    current = { client, tenantId: tenant, can: (g) => svc.grants.includes(g), ctx: null };
  });
  afterAll(async () => {
    current = null;
    await desk?.close();
  });
  beforeEach(() => {
    svc.desk.routes = {};
    svc.desk.heard = [];
    svc.grants = [...grants];
  });
  return svc;
}
