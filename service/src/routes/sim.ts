import type { Ctx } from "../context.js";
import { HttpError, badRequest } from "../http/errors.js";
import type { Routes } from "../http/routes.js";
import { choice, text } from "../http/validate.js";
import { ARRIVAL_KINDS, arrive } from "../sim/arrive.js";
import { unconfirmForwarding } from "../sim/forwarding.js";

const LOOPBACK = new Set(["127.0.0.1", "::1", "::ffff:127.0.0.1"]);

/** The simulator answers only this computer, and never a web page: a browser always says where a
 * cross-site request comes from, a test or the command line does not. */
function localOnly(c: Ctx): void {
  if (!LOOPBACK.has(c.req.socket.remoteAddress ?? "")) {
    throw new HttpError(403, "permission_denied", "The simulator answers only requests from this computer.");
  }
  if (c.req.headers.origin !== undefined) {
    throw new HttpError(403, "permission_denied", "The simulator cannot be driven from a web page.");
  }
}

export function registerSim(r: Routes): void {
  r.open.post("/__sim/arrive", async (c) => {
    localOnly(c);
    const body = await c.json();
    const kind = choice(body, "kind", "The kind", ARRIVAL_KINDS);
    const tenant = text(body, "tenant", "The business id", { optional: true, max: 100 }) || undefined;
    const made = arrive(c.app, { kind, tenant });
    c.app.log(`sim: ${kind} arrived for ${made.tenant} (${made.id})`);
    return made;
  });

  r.open.post("/__sim/forwarding-unconfirmed", async (c) => {
    localOnly(c);
    const body = await c.json();
    const tenant = text(body, "tenant", "The business id", { optional: true, max: 100 }) || undefined;
    const hours = body.hours === undefined ? 2 : body.hours;
    if (typeof hours !== "number" || !Number.isFinite(hours) || hours < 0 || hours > 24 * 30) {
      throw badRequest("The hours since the last confirmation are a number from 0 to 720.", {
        field: "hours",
      });
    }
    const made = unconfirmForwarding(c.app, tenant, hours);
    c.app.log(`sim: forwarding of ${made.tenant} not confirmed since ${made.verified_at}`);
    return made;
  });

  r.open.post("/__sim/reset", (c) => {
    localOnly(c);
    c.app.reseed();
    return { ok: true, seeded_at: new Date(c.app.state.seededAt).toISOString() };
  });
}
