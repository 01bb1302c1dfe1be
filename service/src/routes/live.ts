import type { TenantCtx } from "../context.js";
import { HttpError, conflict, notFound } from "../http/errors.js";
import { TAKEN } from "../http/reply.js";
import type { Routes } from "../http/routes.js";
import { text } from "../http/validate.js";
import { buildCall } from "../model/calls.js";
import {
  badgesFor,
  chatCounts,
  incomingFor,
  needsFor,
  phoneFigures,
  todayFigures,
  waitingTexts,
} from "../model/live.js";
import { displayNumber } from "../model/numbers.js";
import { callScope } from "../model/scope.js";
import { newId } from "../state/store.js";
import type { DialAnswer } from "../../../src/api/shapes/dial.js";
import type {
  AttentionRecord,
  BadgesResponse,
  HomeResponse,
  IncomingResponse,
} from "../../../src/api/shapes/live.js";

/** Home, the counts, recent arrivals, the event stream, the Messaging counts and dialling. */
export function registerLive(r: Routes): void {
  r.tenant.get("/home", (c) => {
    const withChat = c.query.get("chat") === "1";
    const scope = callScope(c);
    return {
      needs: needsFor(c).filter((n) => withChat || n.kind !== "chat_unread"),
      calls_scope: scope === "business" ? "business" : "own",
      ...(scope === "business" ? { today: todayFigures(c) } : {}),
      ...(c.can("devices.view") ? { phones: phoneFigures(c) } : {}),
    } satisfies HomeResponse;
  });

  r.tenant.get("/badges", (c) => badgesFor(c) satisfies BadgesResponse);

  r.tenant.get("/incoming", (c) => {
    if (!c.tenant.offersIncoming)
      throw notFound("This service does not list recent arrivals for this business.");
    return incomingFor(c) satisfies IncomingResponse;
  });

  r.tenant.get("/events", (c) => openStream(c));

  r.tenant.get("/messaging/attention", (c) => {
    const waiting = c.can("messages.view") ? waitingTexts(c) : 0;
    const chat = chatCounts(c);
    return {
      total: waiting + chat.waiting,
      messages: { waiting },
      chat: { unread: chat.unread, waiting: chat.waiting },
    } satisfies AttentionRecord;
  });

  r.tenant.post("/calls/dial", async (c) => {
    c.require("calls.originate");
    const body = await c.json();
    const to = text(body, "to", "The number to call", { max: 32, nonBlank: true });
    if (!/^\+?\d{3,15}$/.test(to)) {
      throw new HttpError(
        400,
        "invalid_number",
        "That number can't be dialled. Use 3 to 15 digits, with an optional + in front.",
      );
    }
    const desk = c.biz.devices.find(
      (d) => d.personId === c.person.id && d.kind === "desk_phone" && d.regStatus === "registered",
    );
    if (!desk) {
      throw conflict(
        "Your desk phone isn't registered right now, so it can't ring. Check that it is plugged in, or dial on the phone itself.",
      );
    }
    ringDeskPhone(c, to);
    return {
      message: `Your desk phone (ext. ${c.person.extension}) will ring. Pick it up and the call goes through to ${displayNumber(to)}.`,
    } satisfies DialAnswer;
  });
}

/** The desk phone rings, is picked up, and the call ends a little later as an outgoing call. */
function ringDeskPhone(c: TenantCtx, to: string): void {
  const { app, biz, person } = c;
  const id = newId(app.state, "lc");
  const started = c.now;
  biz.liveCalls.push({
    id,
    state: "ringing",
    startedAt: new Date(started).toISOString(),
    answeredAt: null,
    parked: null,
    from: person.extension,
    fromName: person.name,
    to,
    extensions: [person.extension],
    direction: "outbound",
  });
  c.emit("live_calls");
  app.scheduler.after(4_000, () => {
    const live = biz.liveCalls.find((l) => l.id === id);
    if (!live) return;
    live.state = "connected";
    live.answeredAt = new Date().toISOString();
    c.emit("live_calls");
  });
  app.scheduler.after(20_000, () => {
    biz.liveCalls = biz.liveCalls.filter((l) => l.id !== id);
    const outside = to.startsWith("+") ? to : to.length === 10 ? `+1${to}` : to;
    biz.calls.push(
      buildCall(biz, {
        id: newId(app.state, "c"),
        kind: "outgoing",
        startedAt: new Date(started).toISOString(),
        number: outside,
        name: null,
        personId: person.id,
        duration: 16,
      }),
    );
    c.emit("live_calls", "calls");
  });
}

function openStream(c: TenantCtx): typeof TAKEN {
  if (!c.tenant.offersEvents) throw notFound("This service has no live event stream for this business.");
  const { res, req, app, session } = c;
  res.writeHead(200, {
    "Content-Type": "text/event-stream; charset=utf-8",
    "Cache-Control": "no-store",
    Connection: "keep-alive",
    "X-Accel-Buffering": "no",
    "X-Content-Type-Options": "nosniff",
  });
  const write = (chunk: string) => {
    if (!res.writableEnded && !res.destroyed) res.write(chunk);
  };
  res.on("error", () => undefined);
  write(": connected\n\n");
  const unsubscribe = app.bus.subscribe(c.tenant.id, (kind) => write(`event: ${kind}\ndata: {}\n\n`));
  const heartbeat = setInterval(() => {
    // a stream outlives nothing its token does: after sign-out or expiry it ends, and the
    // client's next attempt gets the 401
    if (session.revoked || session.expiresAt <= Date.now() || !app.state.sessions.has(session.token)) {
      res.end();
      return;
    }
    write(": heartbeat\n\n");
  }, app.options.heartbeatMs);
  const end = () => {
    clearInterval(heartbeat);
    unsubscribe();
  };
  req.on("close", end);
  res.on("close", end);
  return TAKEN;
}
