import type { TenantCtx } from "../context.js";
import { badRequest, conflict, forbidden, notFound } from "../http/errors.js";
import type { Routes } from "../http/routes.js";
import { flag, text } from "../http/validate.js";
import { displayNumber, tail10, toE164 } from "../model/numbers.js";
import { manages } from "../model/roles.js";
import { iso, newId } from "../state/store.js";
import type { Business, PersonForwarding } from "../state/types.js";
import type {
  ForwardingResponse,
  ForwardingWriteResponse,
  MyForwardingResponse,
} from "../../../src/api/shapes/forwarding.js";

/** How long the phone system takes to confirm a forwarding change. */
export const FORWARDING_MS = 4_000;
const LONGEST_MS = 30 * 24 * 3600_000;

const ownNumbers = (biz: Business) => new Set(biz.forwarding.numbers.map((n) => tail10(n.e164)));

/** Ends a forwarding whose end time has passed. */
function settle(biz: Business, now: number): void {
  const current = biz.forwarding.current;
  if (current?.until && Date.parse(current.until) <= now) {
    biz.forwarding.state = "off";
    biz.forwarding.current = null;
  }
}

function forwardingAnswer(c: TenantCtx): ForwardingResponse {
  settle(c.biz, c.now);
  const f = c.biz.forwarding;
  return {
    state: f.state,
    forwarding: f.current,
    numbers: f.numbers,
    destinations: f.destinations,
    can_change: manages(c),
  } satisfies ForwardingResponse;
}

function requireChange(c: TenantCtx): void {
  c.require("numbers.view");
  if (!manages(c)) throw forbidden("Changing forwarding needs an owner or an admin of this business.");
}

/** A number typed for forwarding, as E.164, refusing the business's own lines. */
function destinationNumber(biz: Business, typed: string, field: string): string {
  const e164 = toE164(typed);
  if (!e164) {
    throw badRequest("That number can't be read. Type ten digits, or + and the country code.", { field });
  }
  if (ownNumbers(biz).has(tail10(e164))) {
    throw conflict(
      `${displayNumber(e164)} is one of this business's own numbers. Forward to a number outside it.`,
    );
  }
  return e164;
}

/** US and Canadian numbers only, as the personal forwarding carries. */
function northAmerican(typed: string): string | null {
  const digits = typed.replace(/\D/g, "");
  const e164 =
    digits.length === 10
      ? `+1${digits}`
      : digits.length === 11 && digits.startsWith("1")
        ? `+${digits}`
        : null;
  return e164 && /^\+1[2-9]\d{2}[2-9]\d{6}$/.test(e164) ? e164 : null;
}

function myForwarding(c: TenantCtx): PersonForwarding {
  if (!c.person.extension) {
    throw conflict("You have no extension, so there is nothing to forward. An owner here can give you one.");
  }
  return (c.biz.personForwarding[c.person.id] ??= {
    state: "off",
    enabled: false,
    destination: null,
    detail: null,
  });
}

const myAnswer = (c: TenantCtx, f: PersonForwarding): MyForwardingResponse =>
  ({
    state: f.state,
    enabled: f.enabled,
    destination: f.destination,
    extension: c.person.extension,
    detail: f.detail,
  }) satisfies MyForwardingResponse;

export function registerForwarding(r: Routes): void {
  r.tenant.get("/forwarding", (c) => {
    c.require("numbers.view");
    return forwardingAnswer(c);
  });

  r.tenant.post("/forwarding/start", async (c) => {
    requireChange(c);
    const body = await c.json();
    const to = destinationNumber(
      c.biz,
      text(body, "to", "The number to forward to", { max: 40, nonBlank: true }),
      "to",
    );
    const name = text(body, "name", "The destination's name", { max: 60, optional: true }) ?? "";
    const untilText = text(body, "until", "The end time", { max: 40, optional: true }) ?? "";
    let until: string | null = null;
    if (untilText) {
      const at = Date.parse(untilText);
      if (!/^\d{4}-\d{2}-\d{2}T/.test(untilText) || Number.isNaN(at)) {
        throw badRequest("The end time must be an ISO date and time, or empty for no end.", {
          field: "until",
        });
      }
      if (at <= c.now)
        throw badRequest("That end time has already passed. Pick a later one.", { field: "until" });
      if (at - c.now > LONGEST_MS) throw badRequest("Forwarding can be set for at most 30 days at a time.");
      until = iso(at);
    }
    if (!c.biz.forwarding.numbers.some((n) => n.forwardable)) {
      throw conflict("None of this business's numbers can be forwarded.");
    }
    const biz = c.biz;
    const current: NonNullable<Business["forwarding"]["current"]> = {
      to,
      name,
      since: iso(c.now),
      until,
      verified_at: null,
    };
    biz.forwarding.current = current;
    biz.forwarding.state = "turning_on";
    c.app.scheduler.after(FORWARDING_MS, () => {
      if (biz.forwarding.current !== current) return;
      biz.forwarding.state = "on";
      current.verified_at = iso(Date.now());
    });
    if (until) {
      const ms = Date.parse(until) - c.now;
      if (ms < 2 ** 31 - 1) c.app.scheduler.after(ms, () => settle(biz, Date.now() + 1));
    }
    const where = name || displayNumber(to);
    return {
      message: `Forwarding to ${where} was asked for. The phone system confirms it in a few seconds; until then calls still ring here.`,
    } satisfies ForwardingWriteResponse;
  });

  r.tenant.post("/forwarding/stop", async (c) => {
    requireChange(c);
    await c.json();
    settle(c.biz, c.now);
    const biz = c.biz;
    if (biz.forwarding.state === "off")
      return {
        message: "Forwarding was already off. Calls ring here as usual.",
      } satisfies ForwardingWriteResponse;
    const confirmed = biz.forwarding.state !== "turning_on";
    // Stopping takes effect at once: the client has no word for a stop in progress, so a state
    // between would read as still forwarding and leave the banner up after "Turn off".
    biz.forwarding.state = "off";
    biz.forwarding.current = null;
    return {
      message: confirmed
        ? "Forwarding is off. Calls ring here again."
        : "Forwarding was turned off before it took hold. Calls ring here as usual.",
    } satisfies ForwardingWriteResponse;
  });

  r.tenant.post("/forwarding/destinations", async (c) => {
    requireChange(c);
    const body = await c.json();
    const name = text(body, "name", "The name", { max: 60, nonBlank: true });
    const e164 = destinationNumber(
      c.biz,
      text(body, "number", "The number", { max: 40, nonBlank: true }),
      "number",
    );
    const list = c.biz.forwarding.destinations;
    const same = list.find((d) => d.e164 === e164);
    if (same) throw conflict(`${displayNumber(e164)} is already saved as ${same.name}.`);
    if (list.length >= 20) throw conflict("Twenty destinations are saved already. Remove one first.");
    list.push({ id: newId(c.app.state, "fd"), name, e164 });
    return { message: `${name} was saved.` } satisfies ForwardingWriteResponse;
  });

  r.tenant.delete("/forwarding/destinations/:id", (c) => {
    requireChange(c);
    const list = c.biz.forwarding.destinations;
    const found = list.find((d) => d.id === c.params.id);
    if (!found) throw notFound("That destination is not saved any more.");
    settle(c.biz, c.now);
    if (c.biz.forwarding.state !== "off" && c.biz.forwarding.current?.to === found.e164) {
      throw conflict(
        `Calls are going to ${found.name} right now. Turn forwarding off or send calls elsewhere first.`,
      );
    }
    c.biz.forwarding.destinations = list.filter((d) => d !== found);
    return { message: `${found.name} was removed.` } satisfies ForwardingWriteResponse;
  });

  r.tenant.get("/me/forwarding", (c) => myAnswer(c, myForwarding(c)));

  r.tenant.put("/me/forwarding", async (c) => {
    const f = myForwarding(c);
    const body = await c.json();
    const enabled = flag(body, "enabled", "Whether forwarding is on");
    const typed = text(body, "destination", "The number", { max: 40, optional: true }) ?? "";
    let destination = f.destination;
    if (typed) {
      destination = northAmerican(typed);
      if (!destination) {
        throw badRequest("Ten digits, a US or Canadian number.", { field: "destination" });
      }
      if (ownNumbers(c.biz).has(tail10(destination))) {
        throw conflict(
          "That is one of the business's own numbers. Forward to your cell or another outside number.",
        );
      }
    }
    if (enabled && !destination)
      throw badRequest("Type the number your calls should go to.", { field: "destination" });
    const changed = enabled !== f.enabled || destination !== f.destination;
    f.enabled = enabled;
    f.destination = destination;
    if (!changed && f.state !== "failed") return myAnswer(c, f);
    f.state = "applying";
    f.detail = null;
    const wanted = { enabled, destination };
    c.app.scheduler.after(FORWARDING_MS, () => {
      if (f.enabled !== wanted.enabled || f.destination !== wanted.destination) return;
      if (enabled && destination?.startsWith("+1900")) {
        f.state = "failed";
        f.detail = "The phone system refused that number: calls can't be forwarded to premium-rate numbers.";
        return;
      }
      f.state = enabled ? "active" : "off";
    });
    return myAnswer(c, f);
  });
}
