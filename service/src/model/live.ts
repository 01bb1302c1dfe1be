import type { TenantCtx } from "../context.js";
import { whoFor } from "./contacts.js";
import { tail10 } from "./numbers.js";
import {
  callScope,
  chatMessagesOf,
  chatThreadName,
  myChatThreads,
  threadMessages,
  unanswered,
  unreadChat,
  visibleCalls,
  visibleThreads,
  visibleVoicemails,
} from "./scope.js";

export const WEEK_MS = 7 * 24 * 3600_000;
export const INCOMING_WINDOW_MS = 120_000;

export interface NeedsItem {
  kind:
    | "message_in"
    | "message_failed"
    | "chat_unread"
    | "unanswered_call"
    | "voicemail"
    | "fax_in"
    | "fax_failed";
  id: string;
  who: string;
  number?: string;
  detail: string;
  at?: string;
}

const clip = (text: string, max = 120) => (text.length > max ? `${text.slice(0, max - 1)}…` : text);
const mmss = (secs: number) => `${Math.floor(secs / 60)}:${String(secs % 60).padStart(2, "0")}`;

/** Calls nobody answered this week that nobody has dealt with since: no later answered or
 * outgoing call with the same number, and no follow-up marked done. */
export function unansweredCalls(c: TenantCtx) {
  const calls = visibleCalls(c);
  const done = new Set(
    c.biz.followUps.filter((f) => f.kind === "call" && f.status === "done").map((f) => f.sourceId),
  );
  return calls.filter((call) => {
    if (call.classification.human_answer !== "unanswered" || call.classification.voicemail) return false;
    if (c.now - Date.parse(call.startedAt) > WEEK_MS || done.has(call.id)) return false;
    const number = tail10(call.callBack ?? call.fromNumber);
    return !c.biz.calls.some(
      (later) =>
        Date.parse(later.startedAt) > Date.parse(call.startedAt) &&
        tail10(later.counterparty.number) === number &&
        (later.classification.arrow === "out" || later.classification.human_answer === "answered"),
    );
  });
}

export function needsFor(c: TenantCtx): NeedsItem[] {
  const items: NeedsItem[] = [];
  const uid = c.user.id;

  for (const thread of visibleThreads(c)) {
    const messages = threadMessages(c, thread);
    const last = messages.at(-1);
    if (!last) continue;
    if (unanswered(messages)) {
      items.push({
        kind: "message_in",
        id: last.id,
        who: whoFor(c.biz, last.fromNumber, uid),
        number: last.fromNumber,
        detail: clip(last.body || (last.media.length ? "Picture message" : "Text message")),
        at: last.occurredAt,
      });
    } else if (last.status === "failed" || last.status === "undelivered") {
      const to = thread.participants[0] ?? "";
      items.push({
        kind: "message_failed",
        id: last.id,
        who: thread.participants.length > 1 ? `${thread.participants.length} people` : whoFor(c.biz, to, uid),
        number: to,
        detail: clip(`Not delivered: ${last.body || "picture message"}`),
        at: last.occurredAt,
      });
    }
  }

  for (const thread of myChatThreads(c)) {
    const unread = unreadChat(c, thread);
    const last = unread.at(-1);
    if (!last) continue;
    const author = c.biz.people.find((p) => p.id === last.authorId)?.name ?? "Someone";
    const body = last.body || (last.media.length ? "Sent a file" : "");
    items.push({
      kind: "chat_unread",
      id: thread.id,
      who: chatThreadName(c, thread),
      detail: clip(thread.kind === "direct" ? body : `${author}: ${body}`),
      at: last.at,
    });
  }

  for (const call of unansweredCalls(c)) {
    items.push({
      kind: "unanswered_call",
      id: call.id,
      who: whoFor(c.biz, call.callBack ?? call.fromNumber, uid, call.fromName),
      ...(call.callBack ? { number: call.callBack } : {}),
      detail:
        call.ai?.state === "sent" && call.reached ? `Missed call · sent to ${call.reached}` : "Missed call",
      at: call.startedAt,
    });
  }

  for (const vm of visibleVoicemails(c)) {
    if (vm.heard || c.now - Date.parse(vm.occurredAt) > WEEK_MS) continue;
    items.push({
      kind: "voicemail",
      id: vm.id,
      who: whoFor(c.biz, vm.callerNumber, uid, vm.callerName),
      ...(vm.callerNumber ? { number: vm.callerNumber } : {}),
      detail: clip(vm.transcript?.trim() || `Voicemail · ${mmss(vm.durationSecs)}`),
      at: vm.occurredAt,
    });
  }

  if (c.can("faxes.view")) {
    for (const fax of c.biz.faxes) {
      if (c.now - Date.parse(fax.occurredAt) > WEEK_MS) continue;
      const pages = `${fax.pages} ${fax.pages === 1 ? "page" : "pages"}`;
      if (fax.direction === "in" && !fax.opened && fax.status === "received") {
        items.push({
          kind: "fax_in",
          id: fax.id,
          who: whoFor(c.biz, fax.fromE164, uid),
          number: fax.fromE164,
          detail: `Fax · ${pages}`,
          at: fax.occurredAt,
        });
      } else if (fax.direction === "out" && fax.status === "failed" && !fax.resent) {
        items.push({
          kind: "fax_failed",
          id: fax.id,
          who: whoFor(c.biz, fax.toE164, uid),
          number: fax.toE164,
          detail: clip(`Fax not sent: ${fax.error ?? "it failed"}`),
          at: fax.occurredAt,
        });
      }
    }
  }

  return items.sort((a, b) => Date.parse(b.at ?? "") - Date.parse(a.at ?? ""));
}

export function waitingTexts(c: TenantCtx): number {
  return visibleThreads(c).filter((t) => unanswered(threadMessages(c, t))).length;
}

export function chatCounts(c: TenantCtx): { unread: number; waiting: number } {
  let unread = 0;
  let waiting = 0;
  for (const thread of myChatThreads(c)) {
    const n = unreadChat(c, thread).length;
    unread += n;
    if (n > 0) waiting += 1;
  }
  return { unread, waiting };
}

export function badgesFor(c: TenantCtx) {
  const needs = needsFor(c);
  const scope = callScope(c);
  const sources = {
    call: scope !== null,
    voicemail: scope !== null,
    text: c.can("messages.view"),
  };
  const followUps = c.biz.followUps.filter((f) => sources[f.kind]);
  return {
    total: needs.length,
    sms: c.can("messages.view") ? waitingTexts(c) : 0,
    chat: chatCounts(c).waiting,
    voicemail: visibleVoicemails(c).filter((vm) => !vm.heard).length,
    follow_ups: {
      open: followUps.filter((f) => f.status === "open").length,
      mine: followUps.filter((f) => f.status === "assigned" && f.assigneeUserId === c.user.id).length,
    },
    can: { voicemail: scope !== null, sms: c.can("messages.view"), chat: true },
  };
}

export function incomingFor(c: TenantCtx) {
  const since = c.now - INCOMING_WINDOW_MS;
  const items: {
    kind: "text" | "chat";
    id: string;
    thread_id?: string;
    number?: string;
    who: string;
    detail: string;
    at: string;
  }[] = [];
  for (const thread of visibleThreads(c)) {
    for (const m of threadMessages(c, thread)) {
      if (m.direction !== "in" || Date.parse(m.occurredAt) < since) continue;
      items.push({
        kind: "text",
        id: m.id,
        number: m.fromNumber,
        who: whoFor(c.biz, m.fromNumber, c.user.id),
        detail: clip(m.body || (m.media.length ? "Picture message" : "Text message")),
        at: m.occurredAt,
      });
    }
  }
  for (const thread of myChatThreads(c)) {
    for (const m of chatMessagesOf(c, thread)) {
      if (m.authorId === c.person.id || Date.parse(m.at) < since) continue;
      items.push({
        kind: "chat",
        id: m.id,
        thread_id: thread.id,
        who: c.biz.people.find((p) => p.id === m.authorId)?.name ?? "Someone",
        detail: clip(m.body || "Sent a file"),
        at: m.at,
      });
    }
  }
  items.sort((a, b) => Date.parse(a.at) - Date.parse(b.at));
  return { items, now: new Date(c.now).toISOString(), window_ms: INCOMING_WINDOW_MS };
}

export function todayFigures(c: TenantCtx) {
  const tz = c.tenant.timezone;
  const day = (ms: number) => new Intl.DateTimeFormat("en-CA", { timeZone: tz }).format(ms);
  const today = day(c.now);
  const calls = c.biz.calls.filter((call) => day(Date.parse(call.startedAt)) === today);
  return {
    calls: calls.length,
    received: calls.filter((call) => call.classification.received).length,
    unanswered: calls.filter(
      (call) => call.classification.human_answer === "unanswered" && !call.classification.voicemail,
    ).length,
    message_left: calls.filter((call) => call.classification.voicemail === "message_left").length,
  };
}

const RECENTLY_MS = 24 * 3600_000;

export function phoneFigures(c: TenantCtx) {
  const desk = c.biz.devices;
  return {
    registered: desk.filter((d) => d.regStatus === "registered").length,
    total: desk.length,
    not_checked_recently: desk.filter(
      (d) => d.checkedAt !== null && c.now - Date.parse(d.checkedAt) > RECENTLY_MS,
    ).length,
    never_seen: desk.filter((d) => d.lastSeenAt === null).length,
  };
}
