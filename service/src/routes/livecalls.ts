import type { TenantCtx } from "../context.js";
import { conflict, forbidden, notFound } from "../http/errors.js";
import type { Routes } from "../http/routes.js";
import { choice, text } from "../http/validate.js";
import { extensionId } from "../model/extensions.js";
import { runsFrontOffice } from "../model/roles.js";
import { callScope } from "../model/scope.js";
import { iso } from "../state/store.js";
import type { LiveCall } from "../state/types.js";

/** How long a desk phone rings before the person picks up, in the demo. */
export const PICKUP_MS = 3_000;
const MODES = ["listen", "whisper", "barge"] as const;

/** The person's extensions, each with the phones registered on it. */
function mine(c: TenantCtx) {
  const ext = c.person.extension;
  if (!ext) return [];
  const phones = c.biz.devices
    .filter((d) => d.extension === ext && d.regStatus === "registered")
    .map((d) => d.label);
  return [{ extension_id: extensionId(ext), number: ext, phones }];
}

const mayTake = (c: TenantCtx) => c.can("calls.view") || c.can("calls.originate");
const mayMonitor = (c: TenantCtx) => runsFrontOffice(c) && c.can("calls.view");

function visible(c: TenantCtx): LiveCall[] {
  if (callScope(c) === "business") return c.biz.liveCalls;
  return c.biz.liveCalls.filter((call) => call.extensions.includes(c.person.extension));
}

function requireBoard(c: TenantCtx): void {
  c.require("calls.view", "calls.view_own");
}

/** The extension whose phones ring: the one asked for, else the first with a phone registered. */
function ringing(c: TenantCtx, asked: string | null) {
  const own = mine(c);
  if (own.length === 0) {
    throw conflict("You have no extension in this business, so there is no phone here to ring.");
  }
  const chosen = asked
    ? own.find((e) => e.extension_id === asked)
    : (own.find((e) => e.phones.length > 0) ?? own[0]);
  if (!chosen) throw notFound("That extension is not yours.");
  if (chosen.phones.length === 0) {
    throw conflict(`No phone is registered to extension ${chosen.number}, so nothing would ring.`);
  }
  return chosen;
}

function findCall(c: TenantCtx, id: string): LiveCall {
  const call = visible(c).find((x) => x.id === id);
  if (!call) throw notFound("That call has ended.");
  return call;
}

export function registerLiveCalls(r: Routes): void {
  r.tenant.get("/live-calls", (c) => {
    requireBoard(c);
    const names: Record<string, string> = {};
    for (const p of c.biz.people) if (p.extension && !p.deleted) names[p.extension] = p.name;
    for (const t of c.biz.teams) names[t.extension] = t.name;
    // a business whose phone server reports nothing has no live source at all
    const source = c.tenant.offersEvents;
    const monitor = mayMonitor(c);
    return {
      state: source ? "live" : "no_source",
      as_of: source ? iso(c.now - 2_000) : null,
      calls: source
        ? visible(c).map((call) => ({
            id: call.id,
            state: call.state,
            started_at: call.startedAt,
            answered_at: call.answeredAt,
            parked: call.parked,
            from: call.from,
            from_name: call.fromName,
            to: call.to,
            extensions: call.extensions,
            direction: call.direction,
            can_monitor:
              monitor && call.state === "connected" && !call.extensions.includes(c.person.extension),
            can_whisper: monitor && call.state === "connected" && call.extensions.length > 0,
          }))
        : [],
      names,
      may_take: mayTake(c),
      may_monitor: monitor,
      mine: mine(c),
      beep: true,
    };
  });

  r.tenant.post("/live-calls/take", async (c) => {
    requireBoard(c);
    if (!mayTake(c))
      throw forbidden("Taking parked callers needs permission to make calls. An owner here can grant it.");
    const body = await c.json();
    const call = findCall(c, text(body, "call_id", "The call", { max: 60, nonBlank: true }));
    const ext = ringing(c, text(body, "extension_id", "The extension", { max: 40, optional: true }));
    if (call.state !== "parked" || !call.parked)
      throw conflict("That caller is no longer parked. Someone may have taken them.");
    const slot = call.parked.slot;
    const biz = c.biz;
    c.app.scheduler.after(PICKUP_MS, () => {
      if (!biz.liveCalls.includes(call) || call.state !== "parked") return;
      call.state = "connected";
      call.parked = null;
      call.answeredAt ??= iso(Date.now());
      call.extensions = [ext.number];
      c.emit("live_calls");
    });
    return {
      message: `Your desk phone on extension ${ext.number} will ring. Pick it up to take the caller waiting in *${slot.replace(/^\*/, "")}.`,
    };
  });

  r.tenant.post("/live-calls/monitor", async (c) => {
    requireBoard(c);
    if (!mayMonitor(c)) throw forbidden("Listening in needs the front desk's permission on this business.");
    const body = await c.json();
    const call = findCall(c, text(body, "call_id", "The call", { max: 60, nonBlank: true }));
    const mode = choice(body, "mode", "How to join", MODES);
    const ext = ringing(c, text(body, "extension_id", "The extension", { max: 40, optional: true }));
    if (call.state !== "connected")
      throw conflict("That call is not connected right now, so there is nothing to join.");
    if (call.extensions.includes(ext.number)) throw conflict("You are already on that call.");
    if (mode === "whisper" && call.extensions.length === 0) {
      throw conflict("Nobody from the business is on that call, so there is nobody to whisper to.");
    }
    const biz = c.biz;
    if (mode === "barge") {
      c.app.scheduler.after(PICKUP_MS, () => {
        if (!biz.liveCalls.includes(call) || call.state !== "connected") return;
        if (!call.extensions.includes(ext.number)) call.extensions.push(ext.number);
        c.emit("live_calls");
      });
    }
    const how = {
      listen: "nobody on the call hears you",
      whisper: "only your colleague hears you",
      barge: "everybody on the call hears you",
    }[mode];
    return { message: `Your desk phone on extension ${ext.number} will ring. Once you pick it up, ${how}.` };
  });
}
