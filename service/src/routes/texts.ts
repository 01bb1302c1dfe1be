import type { TenantCtx } from "../context.js";
import { HttpError, badRequest, conflict, forbidden, notFound } from "../http/errors.js";
import { bytes } from "../http/reply.js";
import type { Routes } from "../http/routes.js";
import { flag, list, queryChoice, text } from "../http/validate.js";
import { contactForNumber, contactName, visibleContacts } from "../model/contacts.js";
import {
  accessOf,
  administers,
  membershipIn,
  roleDefault,
  sendableLines,
  setAccess,
  viewableLines,
} from "../model/lines.js";
import { displayNumber, tail10, toE164 } from "../model/numbers.js";
import { safeName, sniff, stage, theFile, ownStaged } from "../model/uploads.js";
import { iso, newId } from "../state/store.js";
import type { Business, MediaRef, TextLine, TextMessage, TextThread } from "../state/types.js";

/** The most people one group text reaches. */
export const GROUP_MAX = 8;
export const TEXT_MAX = 1600;
export const PICTURE_MAX_BYTES = 5_000_000;
const PICTURE_TYPES = ["image/jpeg", "image/png", "image/gif"];
/** When the carrier reports a text sent, then delivered. */
export const TEXT_MS = { sent: 1_500, delivered: 3_500 };
const NO_TEXTS = "The carrier refused the message: this number can't receive texts.";

/** Numbers the carrier refuses in the demo: a landline is any number ending in 99. */
const refusesTexts = (e164: string) => tail10(e164).endsWith("99");

function messagesOf(biz: Business, key: string): TextMessage[] {
  return biz.textMessages
    .filter((m) => m.threadKey === key && !m.deleted)
    .sort((a, b) => a.occurredAt.localeCompare(b.occurredAt) || a.id.localeCompare(b.id));
}

function threadView(c: TenantCtx, thread: TextThread, line: TextLine) {
  const biz = c.biz;
  const messages = messagesOf(biz, thread.key);
  const last = messages.at(-1);
  const group = thread.participants.length > 1;
  const names = thread.participants.map((n) => {
    const contact = contactForNumber(biz, n, c.user.id);
    return contact ? contactName(contact) : displayNumber(n);
  });
  const contact = group ? undefined : contactForNumber(biz, thread.participants[0], c.user.id);
  const readAt = thread.readAt[c.user.id] ?? 0;
  const owner = line.ownerUserId
    ? biz.people.find((p) => p.userId === line.ownerUserId && !p.deleted)
    : undefined;
  const failed = (m: TextMessage) => m.status === "failed" || m.status === "undelivered";
  return {
    key: thread.key,
    who: group ? names.join(", ") : contact ? contactName(contact) : "",
    number: group ? null : thread.participants[0],
    ours: line.e164,
    is_group: group,
    participants: thread.participants.map(tail10),
    messages: messages.map((m) => ({
      id: m.id,
      direction: m.direction,
      body: m.body,
      status: m.status,
      occurred_at: m.occurredAt,
      media: m.media.map((x) => ({ name: x.name, size: x.size, type: x.type })),
      recipients: m.recipients,
      error: m.error,
      from_number: m.fromNumber,
    })),
    unread: messages.filter((m) => m.direction === "in" && Date.parse(m.occurredAt) > readAt).length,
    unanswered: last?.direction === "in",
    failed: !!last && failed(last),
    last_body: last?.body ?? "",
    last_direction: last?.direction ?? null,
    last_at: last?.occurredAt ?? null,
    person: owner?.name ?? null,
    count: messages.length,
    failed_count: messages.filter(failed).length,
    contact: contact ? { id: contact.id, name: contactName(contact), note: contact.note || null } : null,
  };
}

function findThread(c: TenantCtx, key: string): { thread: TextThread; line: TextLine } {
  const lines = viewableLines(c);
  const thread = c.biz.textThreads.find((t) => t.key === key && lines.some((l) => l.id === t.lineId));
  if (!thread) throw notFound("That conversation is not on a number you can read.");
  return { thread, line: lines.find((l) => l.id === thread.lineId)! };
}

/** A text message on a line this person can read, with its thread and line. */
function findMessage(c: TenantCtx, id: string) {
  const message = c.biz.textMessages.find((m) => m.id === id && !m.deleted);
  const lines = viewableLines(c);
  const thread = message
    ? c.biz.textThreads.find((t) => t.key === message.threadKey && lines.some((l) => l.id === t.lineId))
    : undefined;
  if (!message || !thread) throw notFound("That text is not on a number you can read.");
  return { message, thread, line: lines.find((l) => l.id === thread.lineId)! };
}

/** The carrier's reports arriving over the next few seconds. */
function deliver(c: TenantCtx, message: TextMessage): void {
  const biz = c.biz;
  c.app.scheduler.after(TEXT_MS.sent, () => {
    if (message.status !== "queued") return;
    message.status = "sent";
    for (const leg of message.recipients) leg.status = "sent";
    c.emit("messages");
  });
  c.app.scheduler.after(TEXT_MS.delivered, () => {
    if (message.status !== "sent" || !biz.textMessages.includes(message)) return;
    for (const leg of message.recipients) leg.status = refusesTexts(leg.e164) ? "undelivered" : "delivered";
    const arrived = message.recipients.filter((l) => l.status === "delivered").length;
    message.status = arrived > 0 ? "delivered" : "undelivered";
    if (arrived === 0) message.error = NO_TEXTS;
    c.emit("messages");
  });
}

/** A reply clears what the queue held for that conversation. */
function clearFollowUps(biz: Business, thread: TextThread): void {
  const ids = new Set(biz.textMessages.filter((m) => m.threadKey === thread.key).map((m) => m.id));
  biz.followUps = biz.followUps.filter(
    (f) => !(f.kind === "text" && ids.has(f.sourceId) && f.status !== "done"),
  );
}

function accessAnswer(c: TenantCtx, line: TextLine) {
  const state = c.app.state;
  const members = state.memberships.filter((m) => m.tenantId === c.tenant.id);
  const rows = members.map((m) => {
    const a = accessOf(state, c.biz, line, m.userId);
    const person = c.biz.people.find((p) => p.id === m.personId);
    return {
      user_id: m.userId,
      name: person?.name ?? state.users.find((u) => u.id === m.userId)?.name ?? "Someone",
      own: line.ownerUserId === m.userId,
      view: a.view,
      send: a.send,
      manage: a.manage,
      provider: false,
      explicit: a.explicit,
      administers: administers(m),
    };
  });
  // the provider's support desk holds every line of a business it looks after
  if (c.tenant.partner) {
    rows.push({
      user_id: `provider:${c.tenant.partner}`,
      name: `${c.tenant.partner} support`,
      own: false,
      view: true,
      send: false,
      manage: true,
      provider: true,
      explicit: false,
      administers: true,
    });
  }
  return {
    number: { id: line.id, e164: line.e164 },
    rows,
    can_manage: accessOf(state, c.biz, line, c.user.id).manage,
  };
}

function findLine(c: TenantCtx): TextLine {
  c.require("messages.view");
  const line = viewableLines(c).find((l) => l.id === c.params.lineId);
  if (!line) throw notFound("That number is not one you can read.");
  return line;
}

function requireManage(c: TenantCtx, line: TextLine): void {
  if (!accessOf(c.app.state, c.biz, line, c.user.id).manage) {
    throw forbidden("Changing who can use this number needs permission to manage it.");
  }
}

export function registerTexts(r: Routes): void {
  r.tenant.get("/messages", (c) => {
    c.require("messages.view");
    const scope = queryChoice(c.query, "scope", "The scope", ["all", "mine", "shared"] as const, "all");
    const q = (c.query.get("q") ?? "").trim().toLowerCase().slice(0, 200);
    const lines = viewableLines(c);
    const inScope = lines.filter((l) =>
      scope === "all" ? true : scope === "mine" ? l.ownerUserId === c.user.id : l.ownerUserId !== c.user.id,
    );
    const digits = q.replace(/\D/g, "");
    const threads = c.biz.textThreads
      .filter((t) => inScope.some((l) => l.id === t.lineId))
      .map((t) =>
        threadView(
          c,
          t,
          inScope.find((l) => l.id === t.lineId)!,
        ),
      )
      .filter((t) => t.count > 0)
      .filter(
        (t) =>
          !q ||
          t.who.toLowerCase().includes(q) ||
          (digits.length >= 3 && t.participants.some((p) => p.includes(digits))) ||
          t.messages.some((m) => m.body.toLowerCase().includes(q)),
      )
      .sort((a, b) => (b.last_at ?? "").localeCompare(a.last_at ?? ""));
    const sendable = sendableLines(c);
    return {
      threads,
      can_send: sendable.length > 0,
      send_numbers: sendable.map((l) => ({ e164: l.e164, label: l.label || null })),
      lines: Object.fromEntries(
        lines.map((l) => [
          tail10(l.e164),
          {
            id: l.id,
            label: l.label,
            mine: l.ownerUserId === c.user.id,
            can_manage: accessOf(c.app.state, c.biz, l, c.user.id).manage,
          },
        ]),
      ),
      can_manage_access: lines.some((l) => accessOf(c.app.state, c.biz, l, c.user.id).manage),
      scope_counts: {
        mine: lines.filter((l) => l.ownerUserId === c.user.id).length,
        shared: lines.filter((l) => l.ownerUserId !== c.user.id).length,
      },
    };
  });

  r.tenant.post("/messages/read", async (c) => {
    c.require("messages.view");
    const key = text(await c.json(), "key", "The conversation", { max: 100, nonBlank: true });
    const { thread } = findThread(c, key);
    thread.readAt[c.user.id] = c.now;
    return {};
  });

  r.tenant.post("/messages/send", async (c) => {
    c.require("messages.view");
    const body = await c.json();
    const to = list(body, "to", "Who it goes to", { max: GROUP_MAX * 2 }).map((n) => {
      if (typeof n !== "string") throw badRequest("Each number it goes to must be text.", { field: "to" });
      const e164 = toE164(n);
      if (!e164) throw badRequest(`“${n.slice(0, 30)}” is not a number a text can go to.`, { field: "to" });
      return e164;
    });
    const recipients = [...new Set(to)].sort();
    if (recipients.length === 0) throw badRequest("Choose who the text goes to.", { field: "to" });
    if (recipients.length > GROUP_MAX) {
      throw badRequest(`A group text reaches at most ${GROUP_MAX} people.`, { field: "to" });
    }
    const from = toE164(text(body, "from", "The number it goes out on", { max: 40, nonBlank: true }));
    const line = c.biz.textLines.find((l) => l.e164 === from);
    if (!line) throw badRequest("That is not one of this business's texting numbers.", { field: "from" });
    if (!accessOf(c.app.state, c.biz, line, c.user.id).send) {
      throw forbidden(`You can't send texts from ${line.label || displayNumber(line.e164)}.`);
    }
    const own = new Set(c.biz.textLines.map((l) => tail10(l.e164)));
    if (recipients.some((n) => own.has(tail10(n)))) {
      throw badRequest("A text can't go to one of this business's own numbers.", { field: "to" });
    }
    const words = text(body, "body", "The text", { max: TEXT_MAX, optional: true }) ?? "";
    const media: MediaRef[] = list(body, "media", "The pictures", { optional: true, max: 10 }).map((raw) => {
      if (!raw || typeof raw !== "object" || Array.isArray(raw)) {
        throw badRequest("Each picture must be the attachment the upload gave back.", { field: "media" });
      }
      const file = text(raw as Record<string, unknown>, "file", "A picture's file", {
        max: 60,
        nonBlank: true,
      });
      const upload = ownStaged(c, file);
      if (!PICTURE_TYPES.includes(upload.type))
        throw badRequest("Texts carry JPEG, PNG or GIF pictures only.");
      return { file: upload.id, name: upload.name, size: upload.size, type: upload.type };
    });
    if (!words && media.length === 0)
      throw badRequest("Type a message or attach a picture.", { field: "body" });

    let thread = c.biz.textThreads.find(
      (t) =>
        t.lineId === line.id &&
        t.participants.length === recipients.length &&
        t.participants.every((p, i) => p === recipients[i]),
    );
    if (!thread) {
      thread = { key: newId(c.app.state, "tt"), lineId: line.id, participants: recipients, readAt: {} };
      c.biz.textThreads.push(thread);
    }
    thread.readAt[c.user.id] = c.now;
    const message: TextMessage = {
      id: newId(c.app.state, "tm"),
      threadKey: thread.key,
      direction: "out",
      body: words,
      status: "queued",
      occurredAt: iso(c.now),
      media,
      recipients: recipients.map((e164) => ({ e164, status: "queued" })),
      error: null,
      fromNumber: line.e164,
      sentByUserId: c.user.id,
      deleted: false,
    };
    c.biz.textMessages.push(message);
    clearFollowUps(c.biz, thread);
    c.emit("messages");
    deliver(c, message);
    return { key: thread.key, id: message.id };
  });

  r.tenant.post("/messages/media", async (c) => {
    c.require("messages.view");
    if (sendableLines(c).length === 0) throw forbidden("None of your numbers can send texts.");
    const file = theFile((await c.form()).files);
    const type = sniff(file.bytes);
    if (!type || !PICTURE_TYPES.includes(type)) {
      throw new HttpError(
        415,
        "unsupported_media_type",
        "A text can carry a JPEG, PNG or GIF picture of up to 5 MB.",
      );
    }
    if (file.bytes.length > PICTURE_MAX_BYTES) {
      throw new HttpError(
        413,
        "too_large",
        "That picture is larger than 5 MB. A text can carry a JPEG, PNG or GIF of up to 5 MB.",
      );
    }
    const upload = stage(c, safeName(file.fileName, "picture"), type, file.bytes);
    return { attachment: { file: upload.id, name: upload.name, size: upload.size } };
  });

  r.tenant.get("/messages/:messageId/media/:index", (c) => {
    c.require("messages.view");
    const { message } = findMessage(c, c.params.messageId);
    const index = Number(c.params.index);
    const ref = Number.isInteger(index) && index >= 0 ? message.media[index] : undefined;
    const upload = ref ? c.app.state.uploads.get(ref.file) : undefined;
    if (!upload) throw notFound("That picture is no longer on file.");
    return bytes(upload.bytes, upload.type, { "Content-Disposition": "inline" });
  });

  r.tenant.delete("/messages/:messageId", (c) => {
    c.require("messages.view");
    const { message, line } = findMessage(c, c.params.messageId);
    if (message.direction !== "out") {
      throw conflict(
        "Only a text your team sent can be deleted. A customer's text stays in the conversation.",
      );
    }
    if (!accessOf(c.app.state, c.biz, line, c.user.id).send) {
      throw forbidden("Deleting a text needs permission to send from this number.");
    }
    message.deleted = true;
    c.emit("messages");
    return { message: "The text was removed from your team's conversation. It stays on their phone." };
  });

  r.tenant.get("/messages/lines/:lineId/access", (c) => accessAnswer(c, findLine(c)));

  r.tenant.put("/messages/lines/:lineId/access", async (c) => {
    const line = findLine(c);
    requireManage(c, line);
    const body = await c.json();
    const userId = text(body, "user_id", "The person", { max: 100, nonBlank: true });
    const view = flag(body, "view", "View");
    const send = flag(body, "send", "Send");
    const manage = flag(body, "manage", "Manage");
    if (userId.startsWith("provider:")) throw conflict("Your provider's access is set by your provider.");
    const m = membershipIn(c.app.state, c.biz, userId);
    if (!m) throw notFound("That person is not on this account.");
    const name = c.biz.people.find((p) => p.id === m.personId)?.name ?? "That person";
    if (!m.grants.includes("messages.view")) {
      throw conflict(
        `${name} can't use text messages at all on this account, so a number can't be given to them.`,
      );
    }
    if (manage && !administers(m)) throw conflict(`${name}'s role cannot administer number access.`);
    if (userId === c.user.id && !manage) {
      throw conflict("You can't take away your own right to manage this number. Another manager can.");
    }
    setAccess(line, { userId, view, send, manage, explicit: true });
    c.emit("messages");
    return { message: `${name}'s access to ${line.label || displayNumber(line.e164)} was changed.` };
  });

  r.tenant.delete("/messages/lines/:lineId/access", (c) => {
    const line = findLine(c);
    requireManage(c, line);
    const userId = (c.query.get("user") ?? "").trim();
    if (!userId) throw badRequest("Say whose rule to remove, as user=.", { field: "user" });
    const m = membershipIn(c.app.state, c.biz, userId);
    if (!m) throw notFound("That person is not on this account.");
    if (userId === c.user.id && !roleDefault(m, userId).manage) {
      throw conflict("You can't take away your own right to manage this number. Another manager can.");
    }
    setAccess(line, roleDefault(m, userId));
    c.emit("messages");
    return { message: "They now have the default access for their role." };
  });

  r.tenant.get("/recipients", (c) => {
    const mode = queryChoice(c.query, "mode", "The mode", ["sms", "chat"] as const, "sms");
    const q = (c.query.get("q") ?? "").trim().toLowerCase().slice(0, 100);
    return mode === "sms" ? smsRecipients(c, q) : chatRecipients(c, q);
  });
}

const LIMIT = 50;

function matchesQuery(q: string, name: string, numbers: string[]): boolean {
  if (!q) return true;
  const digits = q.replace(/\D/g, "");
  if (name.toLowerCase().includes(q)) return true;
  return digits.length >= 3 && numbers.some((n) => n.replace(/\D/g, "").includes(digits));
}

function smsRecipients(c: TenantCtx, q: string) {
  c.require("messages.view");
  const withheld: string[] = [];
  const staff = c.biz.people.filter((p) => !p.deleted && p.mobile && p.id !== c.person.id);
  const staffNumbers = new Set(staff.map((p) => tail10(p.mobile!)));
  let contacts: Record<string, unknown>[] = [];
  if (c.can("contacts.view") || c.can("contacts.edit")) {
    contacts = visibleContacts(c.biz, c.user.id)
      .map((ct) => ({ ct, numbers: ct.numbers.filter((n) => /^\+\d{10,15}$/.test(n.value)) }))
      .filter(
        ({ ct, numbers }) =>
          numbers.length > 0 &&
          matchesQuery(
            q,
            contactName(ct),
            numbers.map((n) => n.value),
          ),
      )
      // a colleague's mobile saved as a contact is listed once, as the colleague
      .filter(({ numbers }) => !(numbers.length === 1 && staffNumbers.has(tail10(numbers[0].value))))
      .slice(0, LIMIT)
      .map(({ ct, numbers }) => ({
        kind: "contact",
        id: ct.id,
        name: contactName(ct),
        e164: numbers[0].value,
        label: ct.company || numbers[0].label,
        extension: null,
        members: null,
        also_contact: false,
        numbers: numbers.map((n) => ({ e164: n.value, label: n.label })),
      }));
  } else {
    withheld.push("contacts");
  }
  const people = staff
    .filter((p) => matchesQuery(q, p.name, [p.mobile!]))
    .slice(0, LIMIT)
    .map((p) => ({
      kind: "person",
      id: p.id,
      name: p.name,
      e164: p.mobile,
      label: p.title ?? "Mobile",
      extension: p.extension || null,
      members: null,
      also_contact: !!contactForNumber(c.biz, p.mobile, c.user.id),
      numbers: [{ e164: p.mobile, label: "Mobile" }],
    }));
  return {
    contacts,
    people,
    teams: [],
    teams_note: "Teams can't be texted. Text the people in them, up to 8 in one group message.",
    withheld,
  };
}

function chatRecipients(c: TenantCtx, q: string) {
  const people = c.biz.people
    .filter((p) => !p.deleted && p.userId && p.id !== c.person.id && matchesQuery(q, p.name, []))
    .slice(0, LIMIT)
    .map((p) => ({
      kind: "person",
      id: p.id,
      name: p.name,
      e164: null,
      label: p.title ?? "",
      extension: p.extension || null,
      members: null,
      also_contact: false,
      numbers: [],
    }));
  const teams = c.biz.teams
    .filter((t) => t.memberIds.includes(c.person.id) && matchesQuery(q, t.name, []))
    .map((t) => ({
      kind: "team",
      id: t.id,
      name: t.name,
      e164: null,
      label: "Team",
      extension: t.extension,
      members: t.memberIds.length,
      also_contact: false,
      numbers: [],
    }));
  return {
    contacts: [],
    people,
    teams,
    teams_note:
      teams.length === 0 && !q ? "You are not in a team yet. Teams are set up on the People screen." : null,
    withheld: [],
  };
}
