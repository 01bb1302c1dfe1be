import type { TenantCtx } from "../context.js";
import { badRequest } from "../http/errors.js";
import type { Routes } from "../http/routes.js";
import { queryChoice } from "../http/validate.js";
import { addDays, zoned, zonedMs } from "../model/dates.js";
import { tail10 } from "../model/numbers.js";
import { callScope, visibleThreads } from "../model/scope.js";
import type { CallRecord } from "../state/types.js";

const RANGES = ["today", "7d", "30d", "90d"] as const;
type Range = (typeof RANGES)[number];

interface Totals {
  calls: number;
  received: number;
  outgoing: number;
  internal: number;
  incoming: number;
  forwarded: number;
  older: number;
  determined: number;
  answered: number;
  unanswered: number;
  messages: number;
  talkSum: number;
  talkN: number;
}

type Outcome = "answered" | "messages" | "unanswered" | "other";

/** How a call in counts: answered (by a person or the AI receptionist), a message left,
 * unanswered; everything else (calls out, internal, undetermined) is "other". */
function outcome(call: CallRecord): Outcome {
  const cls = call.classification;
  if (!cls.received) return "other";
  if (cls.voicemail === "message_left") return "messages";
  if (cls.human_answer === "answered" || cls.human_answer === "ai") return "answered";
  if (cls.human_answer === "unanswered") return "unanswered";
  return "other";
}

function totals(calls: CallRecord[]): Totals {
  const t: Totals = {
    calls: 0,
    received: 0,
    outgoing: 0,
    internal: 0,
    incoming: 0,
    forwarded: 0,
    older: 0,
    determined: 0,
    answered: 0,
    unanswered: 0,
    messages: 0,
    talkSum: 0,
    talkN: 0,
  };
  for (const call of calls) {
    const cls = call.classification;
    t.calls += 1;
    if (cls.evidence === "legacy_unclassified") t.older += 1;
    else if (cls.arrow === "out") t.outgoing += 1;
    else if (cls.arrow === "internal") t.internal += 1;
    else if (cls.arrow === "forwarded") t.forwarded += 1;
    else if (cls.arrow === "in") t.incoming += 1;
    if (cls.received) t.received += 1;
    const o = outcome(call);
    if (o !== "other") t.determined += 1;
    if (o === "answered") t.answered += 1;
    if (o === "unanswered") t.unanswered += 1;
    if (o === "messages") t.messages += 1;
    if (cls.conversation_seconds && cls.conversation_seconds > 0) {
      t.talkSum += cls.conversation_seconds;
      t.talkN += 1;
    }
  }
  return t;
}

const reportValue = (numerator: number, denominator: number, denominatorLabel: string) => ({
  state: denominator > 0 ? "value" : "empty",
  numerator,
  denominator,
  denominatorLabel,
});

function report(c: TenantCtx, range: Range, who: string | null) {
  const tz = c.tenant.timezone;
  const now = c.now;
  const here = zoned(now, tz);
  const own = callScope(c) === "own";
  let pool = c.biz.calls;
  if (own) pool = pool.filter((call) => call.personIds.includes(c.person.id));
  else if (who) pool = pool.filter((call) => call.personIds.includes(who));

  // the period in whole local days, today included, and the same stretch before it ("yesterday
  // at this time" for today)
  const days = range === "today" ? 1 : Number(range.slice(0, -1));
  const start = zonedMs(addDays(here.ymd, -(days - 1)), 0, tz);
  const beforeStart = zonedMs(addDays(here.ymd, -(2 * days - 1)), 0, tz);
  const beforeEnd = range === "today" ? beforeStart + (now - start) : start;
  const inPeriod = (from: number, to: number) =>
    pool.filter((call) => {
      const at = Date.parse(call.startedAt);
      return at >= from && at < to;
    });
  const current = inPeriod(start, now + 1);
  const before = inPeriod(beforeStart, beforeEnd);

  const bucket = range === "today" ? "hour" : "day";
  const series = new Map<string, { at: string; total: number } & Record<Outcome, number>>();
  if (bucket === "hour") {
    for (let h = 0; h <= here.hour; h++) {
      const at = `${here.ymd} ${String(h).padStart(2, "0")}:00`;
      series.set(at, { at, total: 0, answered: 0, messages: 0, unanswered: 0, other: 0 });
    }
  } else {
    for (let d = days - 1; d >= 0; d--) {
      const at = `${addDays(here.ymd, -d)} 00:00`;
      series.set(at, { at, total: 0, answered: 0, messages: 0, unanswered: 0, other: 0 });
    }
  }
  const heat = Array.from({ length: 7 }, () => new Array<number>(24).fill(0));
  const callers = new Map<
    string,
    {
      name: string | null;
      number: string | null;
      calls: number;
      answered: number;
      messages: number;
      last: string;
    }
  >();
  const numbers = new Map<
    string,
    { number: string | null; received: number; answered: number; unanswered: number; messages: number }
  >();
  for (const call of current) {
    const local = zoned(Date.parse(call.startedAt), tz);
    const key =
      bucket === "hour" ? `${local.ymd} ${String(local.hour).padStart(2, "0")}:00` : `${local.ymd} 00:00`;
    const o = outcome(call);
    const b = series.get(key);
    if (b) {
      b.total += 1;
      b[o] += 1;
    }
    if (!call.classification.received) continue;
    heat[(local.weekday + 6) % 7][local.hour] += 1;
    const from = call.counterparty.number || null;
    const ck = from ? tail10(from) : "unknown";
    const caller = callers.get(ck) ?? {
      name: call.fromName,
      number: from,
      calls: 0,
      answered: 0,
      messages: 0,
      last: call.startedAt,
    };
    caller.calls += 1;
    if (o === "answered") caller.answered += 1;
    if (o === "messages") caller.messages += 1;
    if (call.startedAt > caller.last) caller.last = call.startedAt;
    caller.name ??= call.fromName;
    callers.set(ck, caller);
    const dialled = call.toNumber || null;
    const nk = dialled ?? "unknown";
    const n = numbers.get(nk) ?? { number: dialled, received: 0, answered: 0, unanswered: 0, messages: 0 };
    n.received += 1;
    if (o === "answered") n.answered += 1;
    if (o === "unanswered") n.unanswered += 1;
    if (o === "messages") n.messages += 1;
    numbers.set(nk, n);
  }

  const people = own
    ? undefined
    : c.biz.people
        .filter((p) => !p.deleted && (!who || p.id === who))
        .map((p) => {
          const theirs = current.filter((call) => call.personIds.includes(p.id));
          const t = totals(theirs);
          return {
            name: p.name,
            extension: p.extension || null,
            calls: theirs.length,
            outgoing: t.outgoing,
            connected: theirs.filter((call) => (call.classification.conversation_seconds ?? 0) > 0).length,
            internal: t.internal,
            talkSum: t.talkSum,
            talkN: t.talkN,
            last:
              theirs
                .map((call) => call.startedAt)
                .sort()
                .at(-1) ?? null,
          };
        })
        .filter((p) => p.calls > 0);

  const newest = c.biz.calls.reduce((max, call) => Math.max(max, Date.parse(call.startedAt)), 0);
  return {
    range,
    own,
    timezone: tz,
    calls: {
      now: totals(current),
      before: totals(before),
      bucket,
      series: [...series.values()],
      heat,
      callers: [...callers.values()]
        .sort((a, b) => b.calls - a.calls || b.last.localeCompare(a.last))
        .slice(0, 100),
      numbers: [...numbers.values()].sort((a, b) => b.received - a.received),
      ...(people ? { people } : {}),
    },
    ...(c.can("messages.view") ? { messaging: messaging(c, start, now + 1) } : {}),
    ...(c.can("faxes.view") ? { fax: faxFigures(c, start, now + 1) } : {}),
    latest_call_age_seconds: newest ? Math.max(0, Math.round((now - newest) / 1000)) : null,
  };
}

function messaging(c: TenantCtx, from: number, to: number) {
  const threads = visibleThreads(c);
  const keys = new Set(threads.map((t) => t.key));
  const lines = new Set(threads.map((t) => t.lineId));
  const inPeriod = c.biz.textMessages.filter((m) => {
    const at = Date.parse(m.occurredAt);
    return keys.has(m.threadKey) && at >= from && at < to;
  });
  const out = inPeriod.filter((m) => m.direction === "out");
  const receipted = out.filter((m) => ["delivered", "undelivered", "failed"].includes(m.status));
  return {
    numbers_visible: c.biz.textLines.filter(
      (l) => lines.has(l.id) || l.access.some((a) => a.userId === c.user.id && a.view),
    ).length,
    sent: out.length,
    delivered: reportValue(
      receipted.filter((m) => m.status === "delivered").length,
      receipted.length,
      "texts with a delivery receipt",
    ),
    awaiting_receipt: out.filter((m) => m.status === "queued" || m.status === "sent").length,
    received: inPeriod.filter((m) => m.direction === "in").length,
  };
}

function faxFigures(c: TenantCtx, from: number, to: number) {
  const inPeriod = c.biz.faxes.filter((f) => {
    const at = Date.parse(f.occurredAt);
    return at >= from && at < to;
  });
  const finished = inPeriod.filter(
    (f) => f.direction === "out" && (f.status === "sent" || f.status === "failed"),
  );
  return {
    received: inPeriod.filter((f) => f.direction === "in").length,
    sent_rate: reportValue(finished.filter((f) => f.status === "sent").length, finished.length, "faxes sent"),
    pending: inPeriod.filter((f) => f.status === "queued" || f.status === "sending").length,
  };
}

export function registerAnalytics(r: Routes): void {
  r.tenant.get("/analytics", (c) => {
    c.require("analytics.view");
    const range = queryChoice(c.query, "range", "The period", RANGES, "30d");
    const who = c.query.get("who") || null;
    const own = callScope(c) === "own";
    const people = own
      ? []
      : c.biz.people
          .filter((p) => !p.deleted)
          .map((p) => ({ id: p.id, name: p.name, extension: p.extension || null }));
    if (who && !own && !people.some((p) => p.id === who)) {
      throw badRequest("That person is not on this account.", { field: "who" });
    }
    return { people, report: report(c, range, own ? null : who) };
  });
}
