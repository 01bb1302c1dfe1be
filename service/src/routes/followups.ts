import type { TenantCtx } from "../context.js";
import { badRequest, conflict, forbidden, notFound } from "../http/errors.js";
import type { Routes } from "../http/routes.js";
import { choice, text } from "../http/validate.js";
import { whoFor } from "../model/contacts.js";
import { tail10 } from "../model/numbers.js";
import { runsFrontOffice } from "../model/roles.js";
import { callScope, visibleCalls, visibleThreads, visibleVoicemails } from "../model/scope.js";
import { iso } from "../state/store.js";
import type { Business, FollowUp } from "../state/types.js";

const WINDOW_MS = 14 * 24 * 3600_000;
const ACTIONS = ["claim", "assign", "unassign", "done", "reopen"] as const;

/** Keeps the queue true to what happened since: an item somebody answered leaves by itself, and a
 * done item comes back when the customer gets in touch again. */
function settle(biz: Business, now: number): void {
  const latestFrom = (number: string | null, dir: "in" | "out", after: string) => {
    const ten = number ? tail10(number) : "";
    if (ten.length < 7) return false;
    const calls = biz.calls.some((call) => {
      if (call.startedAt <= after || tail10(call.counterparty.number) !== ten) return false;
      const out = call.classification.arrow === "out" || call.classification.human_answer === "answered";
      return dir === "out" ? out : call.classification.received;
    });
    const texts = biz.textMessages.some(
      (m) =>
        !m.deleted &&
        m.direction === dir &&
        m.occurredAt > after &&
        (dir === "in" ? tail10(m.fromNumber) === ten : m.recipients.some((r) => tail10(r.e164) === ten)),
    );
    return calls || texts;
  };
  biz.followUps = biz.followUps.filter(
    (f) => now - Date.parse(f.at) <= WINDOW_MS && (f.status === "done" || !latestFrom(f.number, "out", f.at)),
  );
  for (const f of biz.followUps) {
    if (f.status === "done" && f.decidedAt && latestFrom(f.number, "in", f.decidedAt)) {
      Object.assign(f, {
        status: "open",
        assigneeUserId: null,
        decidedByUserId: null,
        decidedAt: null,
        reopened: true,
      });
    }
  }
}

function people(c: TenantCtx) {
  const state = c.app.state;
  return state.memberships
    .filter((m) => m.tenantId === c.tenant.id)
    .filter((m) =>
      m.grants.some((g) => ["calls.view", "calls.view_own", "calls.originate", "messages.view"].includes(g)),
    )
    .map((m) => ({
      user_id: m.userId,
      name:
        c.biz.people.find((p) => p.id === m.personId)?.name ??
        state.users.find((u) => u.id === m.userId)?.name ??
        "Someone",
    }));
}

/** The items this person's access includes: calls and voicemail they can see, texts on their lines. */
function visibleItems(c: TenantCtx): FollowUp[] {
  const calls = new Set(visibleCalls(c).map((x) => x.id));
  const voicemails = new Set(visibleVoicemails(c).map((x) => x.id));
  const threads = new Set(visibleThreads(c).map((t) => t.key));
  const texts = new Set(c.biz.textMessages.filter((m) => threads.has(m.threadKey)).map((m) => m.id));
  return c.biz.followUps.filter((f) =>
    f.kind === "call"
      ? calls.has(f.sourceId)
      : f.kind === "voicemail"
        ? voicemails.has(f.sourceId)
        : texts.has(f.sourceId),
  );
}

/** Missed calls from one caller that are still waiting, newest first: the queue shows them as one. */
function sameCaller(items: FollowUp[], item: FollowUp): FollowUp[] {
  const ten = item.number ? tail10(item.number) : "";
  if (item.kind !== "call" || item.status === "done" || ten.length < 7) return [item];
  return items
    .filter((f) => f.kind === "call" && f.status !== "done" && f.number && tail10(f.number) === ten)
    .sort((a, b) => b.at.localeCompare(a.at));
}

function queue(c: TenantCtx) {
  settle(c.biz, c.now);
  const names = new Map(people(c).map((p) => [p.user_id, p.name]));
  const nameOf = (userId: string | null) =>
    userId ? (names.get(userId) ?? c.app.state.users.find((u) => u.id === userId)?.name ?? "Someone") : null;
  const visible = visibleItems(c);
  const items = visible
    .filter((f) => sameCaller(visible, f)[0] === f)
    .sort((a, b) => b.at.localeCompare(a.at))
    .map((f) => {
      const calls = sameCaller(visible, f).length;
      const voicemail =
        f.kind === "voicemail" ? c.biz.voicemails.find((v) => v.id === f.sourceId) : undefined;
      return {
        id: f.id,
        kind: f.kind,
        who: whoFor(c.biz, f.number, c.user.id, f.who),
        number: f.number,
        detail: calls > 1 ? `${calls} missed calls` : f.detail,
        at: f.at,
        status: f.status,
        assignee: f.assigneeUserId
          ? {
              user_id: f.assigneeUserId,
              name: nameOf(f.assigneeUserId),
              is_me: f.assigneeUserId === c.user.id,
            }
          : null,
        decided_by: nameOf(f.decidedByUserId),
        decided_at: f.decidedAt,
        reopened: f.reopened,
        open: {
          call_id: f.kind === "call" ? f.sourceId : (voicemail?.callId ?? null),
          voicemail_id: voicemail?.id ?? null,
        },
      };
    });
  return {
    items,
    counts: {
      open: items.filter((i) => i.status === "open").length,
      mine: items.filter((i) => i.status === "assigned" && i.assignee?.is_me).length,
      assigned: items.filter((i) => i.status === "assigned").length,
      done: items.filter((i) => i.status === "done").length,
    },
    can_assign_others: runsFrontOffice(c),
    people: people(c),
    sources: { calls: callScope(c) !== null, texts: c.can("messages.view") },
  };
}

function requireAccess(c: TenantCtx): void {
  if (callScope(c) === null && !c.can("messages.view")) {
    throw forbidden(
      "Follow-ups need access to calls or text messages on this business. An owner here can grant it.",
    );
  }
}

export function registerFollowUps(r: Routes): void {
  r.tenant.get("/follow-ups", (c) => {
    requireAccess(c);
    return queue(c);
  });

  r.tenant.post("/follow-ups", async (c) => {
    requireAccess(c);
    const body = await c.json();
    const id = text(body, "id", "The follow-up", { max: 60, nonBlank: true });
    const action = choice(body, "action", "The action", ACTIONS);
    settle(c.biz, c.now);
    const visible = visibleItems(c);
    const item = visible.find((f) => f.id === id);
    if (!item) throw notFound("That follow-up has left the queue: somebody already called back or replied.");
    // one caller's missed calls move together, as the queue shows them
    const group = sameCaller(visible, item);
    const assigner = runsFrontOffice(c);
    const holder = () => people(c).find((p) => p.user_id === item.assigneeUserId)?.name ?? "Somebody";
    const now = iso(c.now);
    const apply = (change: Partial<FollowUp>) => {
      for (const f of group) Object.assign(f, change);
    };
    switch (action) {
      case "claim":
        if (item.status === "done") throw conflict("That one was marked done already.");
        if (item.status === "assigned") {
          throw conflict(
            item.assigneeUserId === c.user.id
              ? "You have that one already."
              : `${holder()} took that one first.`,
          );
        }
        apply({ status: "assigned", assigneeUserId: c.user.id });
        break;
      case "assign": {
        if (!assigner) throw forbidden("Handing follow-ups to others needs the front desk's permission.");
        const userId = text(body, "user_id", "Who it goes to", { max: 100, nonBlank: true });
        if (!people(c).some((p) => p.user_id === userId)) {
          throw badRequest("That person can't take follow-ups on this business.", { field: "user_id" });
        }
        if (item.status === "done") throw conflict("That one was marked done already. Reopen it first.");
        apply({ status: "assigned", assigneeUserId: userId });
        break;
      }
      case "unassign":
        if (item.status !== "assigned") throw conflict("Nobody has that one at the moment.");
        if (item.assigneeUserId !== c.user.id && !assigner)
          throw forbidden(`Only ${holder()} or the front desk can hand that one back.`);
        apply({ status: "open", assigneeUserId: null });
        break;
      case "done":
        if (item.status === "done") throw conflict("That one was marked done already.");
        apply({ status: "done", decidedByUserId: c.user.id, decidedAt: now, reopened: false });
        break;
      case "reopen":
        if (item.status !== "done") throw conflict("That one is still open.");
        apply({ status: "open", assigneeUserId: null, decidedByUserId: null, decidedAt: null });
        break;
    }
    return queue(c);
  });
}
