import type { TenantCtx } from "../context.js";
import { HttpError, badRequest, conflict, forbidden, notFound } from "../http/errors.js";
import { bytes } from "../http/reply.js";
import type { Routes } from "../http/routes.js";
import { list, text } from "../http/validate.js";
import { manages } from "../model/roles.js";
import {
  extensionOf,
  isStaged,
  looksLikeText,
  ownStaged,
  safeName,
  sniff,
  stage,
  theFile,
} from "../model/uploads.js";
import { iso, newId } from "../state/store.js";
import type { Business, ChatMessage, ChatThread, Person } from "../state/types.js";

export const CHAT_LIMIT = 4000;
export const CHAT_FILE_MAX_BYTES = 10_000_000;
export const CHAT_FILE_MAX_COUNT = 5;
export const PAGE_SIZE = 30;

/** Each allowed type with the name endings that agree with it. */
const FILE_TYPES: Record<string, string[]> = {
  "image/png": ["png"],
  "image/jpeg": ["jpg", "jpeg"],
  "image/gif": ["gif"],
  "image/webp": ["webp"],
  "application/pdf": ["pdf"],
  "text/plain": ["txt"],
  "text/csv": ["csv"],
  "application/vnd.openxmlformats-officedocument.wordprocessingml.document": ["docx"],
  "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet": ["xlsx"],
};
const TYPES_SENTENCE =
  "Team Chat takes pictures (PNG, JPEG, GIF, WebP), PDF, text, CSV, Word and Excel files.";

/** The service's closed list of reactions: the quick six and the picker's four groups. */
export const EMOJI = new Set(
  [
    "👍 ❤️ 😂 😮 😢 🙏",
    "👍 👌 🙌 👏 🙏 💪 🤝 ✅ ❌ ⚠️ ❓ ❗ 💯 🔥 ✨ 🎉",
    "🙂 😄 😅 😂 😉 😊 🤔 😐 😬 😴 😮 🥲 😎 🤯 😱 😢",
    "📞 📱 ☎️ 📻 💻 🖥️ 📄 📋 📅 ⏰ 📌 🔧 🔌 📦 🚚 🏢",
    "👋 🤙 ✋ 👉 👆 🫶 ❤️ 🧡 💛 💚 💙 💜 🖤 ☕ 🍕 🎂",
  ].flatMap((row) => row.split(" ")),
);

const personOf = (biz: Business, id: string): Person | undefined => biz.people.find((p) => p.id === id);
const canChat = (p: Person | undefined): p is Person => !!p && !p.deleted && !!p.userId;

/** A team's conversation follows the team: whoever is in the team is in it. */
function members(biz: Business, thread: ChatThread): string[] {
  if (thread.kind === "team" && thread.teamId) {
    const team = biz.teams.find((t) => t.id === thread.teamId);
    if (team) thread.memberIds = [...team.memberIds];
  }
  return thread.memberIds;
}

function staffOnly(c: TenantCtx): void {
  if (!canChat(c.person)) {
    throw forbidden("Team Chat is for the people who work here and sign in to this account.", {
      reason: "no_person_record",
    });
  }
}

function findThread(c: TenantCtx): ChatThread {
  staffOnly(c);
  const thread = c.biz.chatThreads.find((t) => t.id === c.params.threadId);
  if (!thread || !members(c.biz, thread).includes(c.person.id)) {
    throw notFound("That conversation is not one you are in.");
  }
  return thread;
}

const live = (biz: Business, thread: ChatThread) =>
  biz.chatMessages
    .filter((m) => m.threadId === thread.id && !m.deleted)
    .sort((a, b) => a.at.localeCompare(b.at) || a.id.localeCompare(b.id));

function threadName(c: TenantCtx, thread: ChatThread): string {
  if (thread.kind === "team")
    return c.biz.teams.find((t) => t.id === thread.teamId)?.name ?? thread.name ?? "Team";
  if (thread.name) return thread.name;
  const others = members(c.biz, thread)
    .filter((id) => id !== c.person.id)
    .map((id) => personOf(c.biz, id)?.name ?? "Someone");
  return others.join(", ") || c.person.name;
}

function findMessage(c: TenantCtx, thread: ChatThread): ChatMessage {
  const message = c.biz.chatMessages.find((m) => m.id === c.params.messageId && m.threadId === thread.id);
  if (!message || message.deleted) throw notFound("That message is no longer in the conversation.");
  return message;
}

function authorOnly(c: TenantCtx, message: ChatMessage, what: string): void {
  if (message.authorId !== c.person.id)
    throw forbidden(`Only the person who wrote a message can ${what} it.`);
}

function messageView(c: TenantCtx, thread: ChatThread, m: ChatMessage) {
  const biz = c.biz;
  const others = members(biz, thread).filter((id) => id !== c.person.id);
  const mine = m.authorId === c.person.id;
  const at = Date.parse(m.at);
  const readers = others.filter((id) => (thread.readAt[id] ?? 0) >= at).length;
  const media = (list: ChatMessage["media"]) =>
    list.map((x) => ({
      url: `/api/desk/v1/t/${encodeURIComponent(c.tenant.id)}/chat/${encodeURIComponent(thread.id)}/files/${encodeURIComponent(x.uploadId)}`,
      type: x.type,
      name: x.name,
      size: x.size,
    }));
  const answered = m.replyToId ? biz.chatMessages.find((x) => x.id === m.replyToId) : undefined;
  const answeredAuthor = answered ? personOf(biz, answered.authorId) : undefined;
  return {
    id: m.id,
    at: m.at,
    mine,
    author: personOf(biz, m.authorId)?.name ?? "Someone who has left",
    author_id: m.authorId,
    body: m.body,
    media: media(m.media),
    reply: answered
      ? {
          id: answered.id,
          author: answeredAuthor && !answeredAuthor.deleted ? answeredAuthor.name : null,
          body: answered.deleted ? "" : answered.body,
          media: answered.deleted ? [] : media(answered.media),
          gone: answered.deleted,
        }
      : null,
    reactions: m.reactions
      .filter((r) => r.personIds.length > 0)
      .map((r) => ({
        emoji: r.emoji,
        count: r.personIds.length,
        mine: r.personIds.includes(c.person.id),
        names: r.personIds.map((id) => (id === c.person.id ? "You" : (personOf(biz, id)?.name ?? "Someone"))),
      })),
    edited_at: m.editedAt,
    receipt: mine ? (others.length > 0 && readers === others.length ? "read" : "delivered") : null,
    read_by: mine ? readers : null,
  };
}

function openThread(
  c: TenantCtx,
  kind: ChatThread["kind"],
  memberIds: string[],
  extra: Partial<ChatThread> = {},
) {
  const thread: ChatThread = {
    id: newId(c.app.state, "ch"),
    kind,
    name: null,
    memberIds,
    teamId: null,
    createdAt: iso(c.now),
    readAt: Object.fromEntries(memberIds.map((id) => [id, c.now])),
    ...extra,
  };
  c.biz.chatThreads.push(thread);
  return thread;
}

/** People who may be put in a conversation: staff who sign in, never oneself. */
function chatPeople(c: TenantCtx, ids: unknown[], field: string): Person[] {
  const out: Person[] = [];
  for (const id of ids) {
    if (typeof id !== "string") throw badRequest("Each person must be given by their id.", { field });
    const person = personOf(c.biz, id);
    if (!person || person.deleted) throw badRequest("Somebody chosen is not on this account.", { field });
    if (!person.userId) throw conflict(`${person.name} doesn't sign in to Velmaro, so they can't chat.`);
    if (person.id !== c.person.id && !out.includes(person)) out.push(person);
  }
  return out;
}

/** What the sent file is, refusing anything outside the list or named as something else. */
function checkFile(name: string, declared: string, data: Buffer): string {
  if (data.length > CHAT_FILE_MAX_BYTES)
    throw new HttpError(413, "too_large", "That file is larger than 10 MB.");
  const sniffed = sniff(data);
  const ext = extensionOf(name);
  let type: string | null = null;
  if (sniffed && sniffed !== "application/zip") type = sniffed;
  else if (sniffed === "application/zip") {
    type =
      Object.keys(FILE_TYPES).find((t) => FILE_TYPES[t].includes(ext) && t.includes("officedocument")) ??
      null;
  } else if (looksLikeText(data)) type = ext === "csv" || declared === "text/csv" ? "text/csv" : "text/plain";
  if (!type) throw new HttpError(415, "unsupported_media_type", TYPES_SENTENCE);
  if (!FILE_TYPES[type].includes(ext)) {
    throw badRequest(
      `The file's name ends in .${ext || "nothing"} but it is a ${FILE_TYPES[type][0].toUpperCase()} file. Rename it to end in .${FILE_TYPES[type][0]}.`,
      { field: "file" },
    );
  }
  return type;
}

export function registerChat(r: Routes): void {
  r.tenant.get("/chat", (c) => {
    staffOnly(c);
    const threads = c.biz.chatThreads
      .filter((t) => members(c.biz, t).includes(c.person.id))
      .map((t) => {
        const messages = live(c.biz, t);
        const last = messages.at(-1);
        const readAt = t.readAt[c.person.id] ?? 0;
        return {
          id: t.id,
          kind: t.kind,
          name: threadName(c, t),
          participants: t.memberIds.map((id) => ({ id, name: personOf(c.biz, id)?.name ?? "Someone" })),
          member_count: t.memberIds.length,
          last_body: last?.body ?? null,
          last_at: last?.at ?? null,
          last_is_mine: last ? last.authorId === c.person.id : false,
          last_author: last ? (personOf(c.biz, last.authorId)?.name ?? null) : null,
          unread: messages.filter((m) => m.authorId !== c.person.id && Date.parse(m.at) > readAt).length,
          sort: last?.at ?? t.createdAt,
        };
      })
      .sort((a, b) => b.sort.localeCompare(a.sort))
      .map(({ sort: _sort, ...rest }) => rest);
    return { threads };
  });

  r.tenant.get("/chat/:threadId", (c) => {
    const thread = findThread(c);
    const all = live(c.biz, thread);
    const beforeAt = c.query.get("before_at");
    const beforeId = c.query.get("before_id") ?? "";
    let older = all;
    if (beforeAt !== null) {
      if (Number.isNaN(Date.parse(beforeAt))) {
        throw badRequest("before_at must be a message's time as the service gave it.", {
          field: "before_at",
        });
      }
      older = all.filter((m) => m.at < beforeAt || (m.at === beforeAt && m.id < beforeId));
    }
    const page = older.slice(-PAGE_SIZE);
    // only the newest page is reading: paging back through history moves nothing
    if (beforeAt === null) thread.readAt[c.person.id] = Math.max(thread.readAt[c.person.id] ?? 0, c.now);
    return { messages: page.map((m) => messageView(c, thread, m)), has_more: older.length > page.length };
  });

  r.tenant.post("/chat/:threadId/send", async (c) => {
    const thread = findThread(c);
    const body = await c.json();
    const words = text(body, "body", "The message", { optional: true }) ?? "";
    if (words.length > CHAT_LIMIT)
      throw badRequest(`That message is too long — ${CHAT_LIMIT.toLocaleString("en-US")} characters.`);
    const ids = list(body, "uploads", "The attachments", { optional: true, max: CHAT_FILE_MAX_COUNT });
    const uploads = [...new Set(ids)].map((id) => {
      if (typeof id !== "string")
        throw badRequest("Each attachment must be an upload id.", { field: "uploads" });
      return ownStaged(c, id);
    });
    if (!words && uploads.length === 0)
      throw badRequest("Type a message or attach a file.", { field: "body" });
    const replyTo = text(body, "reply_to", "The message replied to", { optional: true, max: 60 });
    if (replyTo) {
      const answered = c.biz.chatMessages.find((m) => m.id === replyTo && m.threadId === thread.id);
      if (!answered)
        throw badRequest("The message you replied to is not in this conversation.", { field: "reply_to" });
      if (answered.deleted)
        throw conflict("The message you replied to was deleted. Send it without the reply.");
    }
    const message: ChatMessage = {
      id: newId(c.app.state, "cm"),
      threadId: thread.id,
      authorId: c.person.id,
      body: words,
      at: iso(c.now),
      media: uploads.map((u) => ({ uploadId: u.id, name: u.name, type: u.type, size: u.size })),
      replyToId: replyTo || null,
      reactions: [],
      editedAt: null,
      deleted: false,
    };
    c.biz.chatMessages.push(message);
    thread.readAt[c.person.id] = c.now;
    c.emit("messages");
    return { id: message.id };
  });

  r.tenant.post("/chat/media", async (c) => {
    staffOnly(c);
    const file = theFile((await c.form()).files);
    const name = safeName(file.fileName, "file");
    const type = checkFile(name, file.type, file.bytes);
    const upload = stage(c, name, type, file.bytes);
    return { upload: { id: upload.id } };
  });

  r.tenant.delete("/chat/media", (c) => {
    staffOnly(c);
    const id = c.query.get("id") ?? "";
    const upload = c.app.state.uploads.get(id);
    if (!upload || upload.ownerUserId !== c.user.id) throw notFound("That upload is not waiting any more.");
    if (!isStaged(c.app.state, upload))
      throw conflict("That file was already sent, so it stays in its conversation.");
    c.app.state.uploads.delete(id);
    return {};
  });

  r.tenant.get("/chat/:threadId/files/:uploadId", (c) => {
    const thread = findThread(c);
    const held = c.biz.chatMessages.some(
      (m) => m.threadId === thread.id && !m.deleted && m.media.some((x) => x.uploadId === c.params.uploadId),
    );
    const upload = held ? c.app.state.uploads.get(c.params.uploadId) : undefined;
    if (!upload) throw notFound("That file is no longer on file.");
    const download = c.query.get("download") === "1";
    const filename = encodeURIComponent(upload.name);
    return bytes(upload.bytes, upload.type, {
      "Content-Disposition": `${download ? "attachment" : "inline"}; filename*=UTF-8''${filename}`,
    });
  });

  r.tenant.post("/chat/:threadId/messages/:messageId/react", async (c) => {
    const thread = findThread(c);
    const message = findMessage(c, thread);
    const emoji = text(await c.json(), "emoji", "The reaction", { max: 16, nonBlank: true });
    if (!EMOJI.has(emoji)) throw badRequest("That reaction is not one Team Chat offers.", { field: "emoji" });
    let reaction = message.reactions.find((x) => x.emoji === emoji);
    if (!reaction) message.reactions.push((reaction = { emoji, personIds: [] }));
    reaction.personIds = reaction.personIds.includes(c.person.id)
      ? reaction.personIds.filter((id) => id !== c.person.id)
      : [...reaction.personIds, c.person.id];
    message.reactions = message.reactions.filter((x) => x.personIds.length > 0);
    c.emit("messages");
    return {};
  });

  r.tenant.patch("/chat/:threadId/messages/:messageId", async (c) => {
    const thread = findThread(c);
    const message = findMessage(c, thread);
    authorOnly(c, message, "change");
    const words = text(await c.json(), "body", "The message", { max: CHAT_LIMIT });
    if (!words && message.media.length === 0)
      throw badRequest("A message needs words. Delete it instead.", { field: "body" });
    if (words !== message.body) {
      message.body = words;
      message.editedAt = iso(c.now);
      c.emit("messages");
    }
    return {};
  });

  r.tenant.delete("/chat/:threadId/messages/:messageId", (c) => {
    const thread = findThread(c);
    const message = findMessage(c, thread);
    authorOnly(c, message, "delete");
    message.deleted = true;
    c.emit("messages");
    return { message: "The message was deleted for everyone in the conversation." };
  });

  r.tenant.get("/chat/:threadId/search", (c) => {
    const thread = findThread(c);
    const q = (c.query.get("q") ?? "").trim().toLowerCase();
    if (q.length < 2) throw badRequest("Search for at least 2 characters.", { field: "q" });
    if (q.length > 200) throw badRequest("A search can be at most 200 characters.", { field: "q" });
    const hits = live(c.biz, thread)
      .filter(
        (m) => m.body.toLowerCase().includes(q) || m.media.some((x) => x.name.toLowerCase().includes(q)),
      )
      .slice(-200)
      .map((m) => ({ id: m.id }));
    return { hits };
  });

  r.tenant.post("/chat/direct", async (c) => {
    staffOnly(c);
    const id = text(await c.json(), "person_id", "The person", { max: 60, nonBlank: true });
    if (id === c.person.id)
      throw badRequest("That's you. Pick a coworker to write to.", { field: "person_id" });
    const [other] = chatPeople(c, [id], "person_id");
    const pair = [c.person.id, other.id].sort();
    const found = c.biz.chatThreads.find(
      (t) => t.kind === "direct" && [...t.memberIds].sort().join() === pair.join(),
    );
    return { thread_id: (found ?? openThread(c, "direct", [c.person.id, other.id])).id };
  });

  r.tenant.post("/chat/group", async (c) => {
    staffOnly(c);
    const body = await c.json();
    const people = chatPeople(c, list(body, "person_ids", "The people", { max: 50 }), "person_ids");
    if (people.length < 2) {
      throw badRequest("A group needs at least two other people. For one, open a direct conversation.", {
        field: "person_ids",
      });
    }
    const name = text(body, "name", "The group's name", { optional: true, max: 80 }) || null;
    const thread = openThread(c, "group", [c.person.id, ...people.map((p) => p.id)], { name });
    c.emit("messages");
    return { thread_id: thread.id };
  });

  r.tenant.post("/chat/team", async (c) => {
    staffOnly(c);
    const id = text(await c.json(), "queue_id", "The team", { max: 60, nonBlank: true });
    const team = c.biz.teams.find((t) => t.id === id);
    if (!team) throw notFound("That team is not on this account.");
    if (!team.memberIds.includes(c.person.id)) throw forbidden(`You are not in the ${team.name} team.`);
    const found = c.biz.chatThreads.find((t) => t.kind === "team" && t.teamId === team.id);
    return {
      thread_id: (found ?? openThread(c, "team", [...team.memberIds], { teamId: team.id, name: team.name }))
        .id,
    };
  });

  r.tenant.get("/chat/:threadId/members", (c) => {
    const thread = findThread(c);
    const group = thread.kind === "group";
    return {
      name: thread.kind === "direct" ? null : threadName(c, thread),
      kind: thread.kind,
      members: members(c.biz, thread).map((id) => ({
        id,
        name: personOf(c.biz, id)?.name ?? "Someone",
        mine: id === c.person.id,
      })),
      can: { rename: group, add: group, remove_others: group && manages(c), leave: group },
    };
  });

  r.tenant.post("/chat/:threadId/members", async (c) => {
    const thread = findThread(c);
    const body = await c.json();
    const given = ["add", "remove", "name"].filter((k) => body[k] !== undefined && body[k] !== null);
    if (given.length !== 1) throw badRequest("Send exactly one of add, remove or name.");
    if (thread.kind === "team") throw conflict("Team members are managed on the People screen.");
    if (thread.kind === "direct")
      throw conflict("A direct conversation is always the two of you. Start a group to add people.");
    if (given[0] === "name") {
      thread.name = text(body, "name", "The group's name", { max: 80 }) || null;
    } else if (given[0] === "add") {
      const people = chatPeople(c, list(body, "add", "The people to add", { max: 50 }), "add");
      for (const p of people) if (!thread.memberIds.includes(p.id)) thread.memberIds.push(p.id);
      for (const p of people) thread.readAt[p.id] ??= 0;
    } else {
      const id = text(body, "remove", "The member to remove", { max: 60, nonBlank: true });
      if (!thread.memberIds.includes(id)) throw notFound("That person is not in this conversation.");
      if (id !== c.person.id && !manages(c))
        throw forbidden("Only an owner or an admin can take others out of a group.");
      thread.memberIds = thread.memberIds.filter((m) => m !== id);
    }
    c.emit("messages");
    return {};
  });
}
