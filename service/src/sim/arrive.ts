import type { App } from "../context.js";
import { HttpError } from "../http/errors.js";
import { buildCall } from "../model/calls.js";
import { contactName, contactForNumber } from "../model/contacts.js";
import { displayNumber } from "../model/numbers.js";
import { HARBOR } from "../seed/accounts.js";
import { CUSTOMERS } from "../seed/customers.js";
import { FAX_LINES } from "../seed/faxes.js";
import { newId } from "../state/store.js";
import type { Business, FollowUp, State } from "../state/types.js";

export const ARRIVAL_KINDS = ["text", "call", "voicemail", "chat", "fax"] as const;
export type ArrivalKind = (typeof ARRIVAL_KINDS)[number];

export interface Arrival {
  tenant?: string;
  kind: ArrivalKind;
}

export interface Arrived {
  kind: ArrivalKind;
  tenant: string;
  id: string;
  thread_id?: string;
}

const TEXTS = [
  "Hi, are you open on Saturday?",
  "Running 5 minutes late, sorry!",
  "Can you send me the address again?",
  "Is there any chance of an earlier appointment this week?",
  "Thanks, see you then.",
];

const CHATS = [
  "Can someone grab line 2? I'm with a customer.",
  "The 3 o'clock just cancelled.",
  "Lunch order going in at 12, reply with yours.",
  "Printer's jammed again, using the back office one.",
];

/** Makes one thing arrive for a business (the first demo business unless told) and tells its
 * event streams, exactly as a real arrival would. */
export function arrive(app: App, arrival: Arrival): Arrived {
  const tenant = arrival.tenant ?? HARBOR;
  const biz = app.state.businesses.get(tenant);
  if (!biz) throw new HttpError(404, "not_found", `There is no business "${tenant}" here.`);
  const turn = app.state.nextSeq;
  const now = Date.now();
  const at = new Date(now).toISOString();
  const callers = CUSTOMERS[tenant].filter((c) => c.kind !== "business");
  const caller = callers[turn % callers.length];
  const name = caller.name || null;

  switch (arrival.kind) {
    case "text": {
      const line = biz.textLines[0];
      if (!line) throw new HttpError(409, "conflict", "This business has no texting line.");
      let thread = biz.textThreads.find(
        (t) => t.lineId === line.id && t.participants.length === 1 && t.participants[0] === caller.number,
      );
      if (!thread) {
        thread = { key: newId(app.state, "tt"), lineId: line.id, participants: [caller.number], readAt: {} };
        biz.textThreads.push(thread);
      }
      const id = newId(app.state, "tm");
      const body = TEXTS[turn % TEXTS.length];
      biz.textMessages.push({
        id,
        threadKey: thread.key,
        direction: "in",
        body,
        status: "received",
        occurredAt: at,
        media: [],
        recipients: [],
        error: null,
        fromNumber: caller.number,
        sentByUserId: null,
        deleted: false,
      });
      followUp(app.state, biz, "text", id, caller.number, body, at);
      app.bus.emit(tenant, "messages");
      return { kind: "text", tenant, id };
    }
    case "call": {
      const call = buildCall(biz, {
        id: newId(app.state, "c"),
        kind: "missed",
        startedAt: at,
        number: caller.number,
        name,
        duration: 20,
      });
      biz.calls.push(call);
      followUp(app.state, biz, "call", call.id, caller.number, "Missed call", at);
      app.bus.emit(tenant, "live_calls", "calls");
      return { kind: "call", tenant, id: call.id };
    }
    case "voicemail": {
      const mailboxes = biz.people.filter((p) => p.userId && !p.deleted);
      const owner = mailboxes[turn % mailboxes.length] ?? biz.people[0];
      const call = buildCall(biz, {
        id: newId(app.state, "c"),
        kind: "voicemail",
        startedAt: at,
        number: caller.number,
        name,
        personId: owner.id,
        duration: 30,
      });
      biz.calls.push(call);
      const id = newId(app.state, "vm");
      const transcript =
        "Hi, this is a new message left just now. Please call me back when you get a chance.";
      biz.voicemails.push({
        id,
        callId: call.id,
        callerName: name,
        callerNumber: caller.number,
        personId: owner.id,
        mailbox: owner.extension,
        occurredAt: at,
        durationSecs: app.media.secondsOf("sim-voicemail", 5),
        heard: false,
        mediaKey: "sim-voicemail",
        transcript,
        transcriptStatus: "ok",
      });
      followUp(app.state, biz, "voicemail", id, caller.number, transcript, at);
      app.bus.emit(tenant, "calls");
      return { kind: "voicemail", tenant, id };
    }
    case "chat": {
      const threads = biz.chatThreads.filter((t) => t.memberIds.length > 1);
      const thread = threads[turn % threads.length];
      if (!thread) throw new HttpError(409, "conflict", "This business has no Team Chat conversations.");
      // somebody other than the first member (the demo owner in the seeded threads) writes
      const authorId = thread.memberIds[1 + (turn % (thread.memberIds.length - 1))];
      const id = newId(app.state, "cm");
      biz.chatMessages.push({
        id,
        threadId: thread.id,
        authorId,
        body: CHATS[turn % CHATS.length],
        at,
        media: [],
        replyToId: null,
        reactions: [],
        editedAt: null,
        deleted: false,
      });
      thread.readAt[authorId] = now;
      app.bus.emit(tenant, "messages");
      return { kind: "chat", tenant, id, thread_id: thread.id };
    }
    case "fax": {
      const line = FAX_LINES[tenant] ?? { e164: biz.tenant.mainNumber };
      const id = newId(app.state, "fx");
      biz.faxes.push({
        id,
        direction: "in",
        status: "received",
        fromE164: caller.number,
        toE164: line.e164,
        pages: 1,
        fileName: `fax-${id}.pdf`,
        error: null,
        occurredAt: at,
        pageText: [
          [
            `Fax from ${name ?? displayNumber(caller.number)}`,
            "",
            "Please call us back about the attached request.",
            `Sent ${at}`,
          ],
        ],
        uploadId: null,
        opened: false,
        resent: false,
      });
      app.bus.emit(tenant, "faxes");
      return { kind: "fax", tenant, id };
    }
  }
}

/** One open follow-up per customer and kind: a new arrival refreshes it (and reopens it when done). */
function followUp(
  state: State,
  biz: Business,
  kind: FollowUp["kind"],
  sourceId: string,
  number: string,
  detail: string,
  at: string,
): void {
  const existing = biz.followUps.find((f) => f.kind === kind && f.number === number);
  const contact = contactForNumber(biz, number, "");
  const who = contact ? contactName(contact) : displayNumber(number);
  if (existing) {
    Object.assign(existing, { sourceId, detail, at, who });
    if (existing.status === "done") {
      existing.status = "open";
      existing.reopened = true;
      existing.assigneeUserId = null;
    }
  } else {
    biz.followUps.unshift({
      id: newId(state, "fu"),
      kind,
      sourceId,
      who,
      number,
      detail,
      at,
      status: "open",
      assigneeUserId: null,
      decidedByUserId: null,
      decidedAt: null,
      reopened: false,
    });
  }
}
