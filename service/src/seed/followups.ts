import { displayNumber } from "../model/numbers.js";
import { type Seed } from "./context.js";
import { DEMO } from "./accounts.js";

const FOURTEEN_DAYS = 14 * 24 * 3600_000;

/** The queue as the service builds it: missed calls, voicemails and texts where the customer
 * spoke last, from the last fourteen days. A few are already taken or done. */
export const seedFollowUps: Seed = (state, ctx) => {
  for (const biz of state.businesses.values()) {
    const recent = (at: string) => ctx.now - Date.parse(at) <= FOURTEEN_DAYS;
    const who = (name: string | null, number: string) => name || displayNumber(number);
    for (const call of biz.calls) {
      if (
        call.classification.human_answer !== "unanswered" ||
        call.classification.voicemail ||
        !recent(call.startedAt)
      )
        continue;
      biz.followUps.push({
        id: ctx.id("fu"),
        kind: "call",
        sourceId: call.id,
        who: who(call.fromName, call.fromNumber),
        number: call.callBack,
        detail: "Missed call",
        at: call.startedAt,
        status: "open",
        assigneeUserId: null,
        decidedByUserId: null,
        decidedAt: null,
        reopened: false,
      });
    }
    for (const vm of biz.voicemails) {
      if (!recent(vm.occurredAt)) continue;
      biz.followUps.push({
        id: ctx.id("fu"),
        kind: "voicemail",
        sourceId: vm.id,
        who: who(vm.callerName, vm.callerNumber ?? ""),
        number: vm.callerNumber,
        detail: vm.transcript ?? "Voicemail",
        at: vm.occurredAt,
        status: "open",
        assigneeUserId: null,
        decidedByUserId: null,
        decidedAt: null,
        reopened: false,
      });
    }
    for (const thread of biz.textThreads) {
      const last = biz.textMessages.filter((m) => m.threadKey === thread.key).at(-1);
      if (!last || last.direction !== "in" || !recent(last.occurredAt)) continue;
      biz.followUps.push({
        id: ctx.id("fu"),
        kind: "text",
        sourceId: last.id,
        who: displayNumber(last.fromNumber),
        number: last.fromNumber,
        detail: last.body || "Picture message",
        at: last.occurredAt,
        status: "open",
        assigneeUserId: null,
        decidedByUserId: null,
        decidedAt: null,
        reopened: false,
      });
    }
    biz.followUps.sort((a, b) => Date.parse(b.at) - Date.parse(a.at));
    // one taken by the agent, one done by the owner, so every tab has something
    const [first, second] = biz.followUps.slice(1);
    const agentMember = state.memberships.find(
      (m) => m.tenantId === biz.tenant.id && m.userId === DEMO.agent.id,
    );
    if (first) {
      first.status = "assigned";
      first.assigneeUserId = agentMember ? DEMO.agent.id : DEMO.owner.id;
    }
    if (second) {
      second.status = "done";
      second.decidedByUserId = DEMO.owner.id;
      second.decidedAt = ctx.ago(5);
    }
  }
};
