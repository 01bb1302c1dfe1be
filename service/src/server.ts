import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { EventBus, Scheduler } from "./bus.js";
import type { App, Ctx, ServiceOptions, TenantCtx, UserCtx } from "./context.js";
import { grantRefusal } from "./grants.js";
import { readJsonObject, readMultipart } from "./http/body.js";
import { applyCors } from "./http/cors.js";
import { HttpError, errorBody, forbidden, notFound } from "./http/errors.js";
import { Reply, TAKEN } from "./http/reply.js";
import { Router, pathSegments } from "./http/router.js";
import { makeRoutes, type Entry } from "./http/routes.js";
import { authenticate } from "./identity/sessions.js";
import { MediaStore } from "./media/store.js";
import { ROUTE_FAMILIES } from "./routes/index.js";
import { createState } from "./seed/index.js";
import { membershipOf, personById } from "./state/store.js";

export const DEFAULT_DATA_DIR = join(dirname(fileURLToPath(import.meta.url)), "..", ".data");

export function defaultOptions(overrides: Partial<ServiceOptions> = {}): ServiceOptions {
  return {
    port: 3000,
    host: "127.0.0.1",
    quiet: false,
    demo: false,
    dataDir: DEFAULT_DATA_DIR,
    releaseDir: null,
    heartbeatMs: 25_000,
    ...overrides,
  };
}

export interface Service {
  app: App;
  server: Server;
  /** starts listening; resolves with the bound port (useful with port 0) */
  listen(): Promise<number>;
  close(): Promise<void>;
}

export function createService(options: ServiceOptions, log: (line: string) => void = console.log): Service {
  const app: App = {
    state: createState(),
    bus: new EventBus(),
    scheduler: new Scheduler(log),
    media: new MediaStore(options.dataDir, log),
    options,
    log,
    reseed() {
      app.scheduler.cancelAll();
      app.state = createState();
    },
  };

  const router = new Router<Entry>();
  const routes = makeRoutes(router);
  for (const register of ROUTE_FAMILIES) register(routes);

  const server = createServer((req, res) => {
    void handle(app, router, req, res);
  });
  // an idle keep-alive socket must not hold a stop open; streams end themselves on close
  server.keepAliveTimeout = 5_000;
  server.on("clientError", (_err, socket) => {
    if (socket.writable) socket.end("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
    else socket.destroy();
  });

  return {
    app,
    server,
    listen: () =>
      new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(options.port, options.host, () => {
          server.off("error", reject);
          void app.media.prepare();
          resolve((server.address() as AddressInfo).port);
        });
      }),
    close: () =>
      new Promise((resolve) => {
        app.scheduler.cancelAll();
        server.close(() => resolve());
        server.closeAllConnections();
      }),
  };
}

const LOOPBACK_HOST = /^(127\.0\.0\.1|localhost|\[::1\])(:\d{1,5})?$/;

function originOf(app: App, req: IncomingMessage): string {
  const host = req.headers.host;
  if (typeof host === "string" && LOOPBACK_HOST.test(host)) return `http://${host}`;
  const address = req.socket.localAddress ?? app.options.host;
  const port = req.socket.localPort ?? app.options.port;
  return `http://${address.includes(":") ? `[${address}]` : address}:${port}`;
}

async function handle(
  app: App,
  router: Router<Entry>,
  req: IncomingMessage,
  res: ServerResponse,
): Promise<void> {
  const started = Date.now();
  let pathname = "?";
  res.on("close", () => {
    if (!app.options.quiet) app.log(`${req.method} ${pathname} ${res.statusCode} ${Date.now() - started}ms`);
  });
  try {
    applyCors(req, res);
    const url = new URL(req.url ?? "/", "http://stand-in.invalid");
    pathname = url.pathname;
    if (req.method === "OPTIONS") {
      res.writeHead(req.headers.origin && res.hasHeader("Access-Control-Allow-Origin") ? 204 : 403).end();
      return;
    }
    // the path as sent: URL parsing would quietly resolve dot segments that must be refused
    const segments = pathSegments((req.url ?? "").split(/[?#]/)[0]);
    if (!segments) throw new HttpError(400, "bad_path", "That address is not one this service answers.");
    const match = router.match(req.method ?? "GET", segments);
    if (match.kind === "none") throw notFound();
    if (match.kind === "wrong_method") {
      res.setHeader("Allow", match.allow.join(", "));
      throw new HttpError(405, "method_not_allowed", `That address answers ${match.allow.join(", ")} only.`);
    }
    const ctx: Ctx = {
      app,
      req,
      res,
      url,
      params: match.params,
      query: url.searchParams,
      now: started,
      origin: originOf(app, req),
      json: () => readJsonObject(req),
      form: () => readMultipart(req),
    };
    const answer = await run(app, match.handler, ctx);
    if (answer !== TAKEN) send(res, answer);
  } catch (err) {
    if (res.headersSent) {
      res.destroy();
      return;
    }
    let error: HttpError;
    if (err instanceof HttpError) error = err;
    else {
      app.log(`error: ${req.method} ${pathname}: ${(err as Error)?.stack ?? String(err)}`);
      error = new HttpError(500, "internal", "Something went wrong in the service. Try again in a moment.");
    }
    if (error.status === 413) res.setHeader("Connection", "close");
    send(
      res,
      new Reply(error.status, JSON.stringify(errorBody(error)), {
        "Content-Type": "application/json; charset=utf-8",
      }),
    );
  }
}

async function run(app: App, entry: Entry, ctx: Ctx): Promise<unknown> {
  if (entry.scope === "open" || entry.scope === "api") return (entry.handler as (c: Ctx) => unknown)(ctx);
  const { session, user } = authenticate(app.state, ctx.req, ctx.now);
  const userCtx: UserCtx = { ...ctx, session, user };
  if (entry.scope === "user") return (entry.handler as (c: UserCtx) => unknown)(userCtx);

  const tenantId = ctx.params.tenant;
  const member = membershipOf(app.state, user.id, tenantId);
  const biz = app.state.businesses.get(tenantId);
  // an unknown business and somebody else's look the same, so ids cannot be probed
  if (!member || !biz) throw forbidden("You are not a member of that business.");
  const person = personById(biz, member.personId);
  if (!person) throw forbidden("Your account has no place in that business any more.");
  const tenantCtx: TenantCtx = {
    ...userCtx,
    biz,
    tenant: biz.tenant,
    member,
    person,
    can: (grant) => member.grants.includes(grant),
    require: (...anyOf) => {
      if (!anyOf.some((g) => member.grants.includes(g))) throw forbidden(grantRefusal(anyOf));
    },
    emit: (...kinds) => app.bus.emit(tenantId, ...kinds),
  };
  return (entry.handler as (c: TenantCtx) => unknown)(tenantCtx);
}

function send(res: ServerResponse, answer: unknown): void {
  const reply =
    answer instanceof Reply
      ? answer
      : new Reply(200, JSON.stringify(answer ?? {}), { "Content-Type": "application/json; charset=utf-8" });
  res.statusCode = reply.status;
  res.setHeader("Cache-Control", "no-store");
  res.setHeader("X-Content-Type-Options", "nosniff");
  for (const [name, value] of Object.entries(reply.headers)) res.setHeader(name, value);
  if (reply.body === null) {
    res.end();
    return;
  }
  const body = typeof reply.body === "string" ? Buffer.from(reply.body) : reply.body;
  res.setHeader("Content-Length", String(body.length));
  res.end(body);
}
