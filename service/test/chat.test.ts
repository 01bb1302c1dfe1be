import { describe, expect, it } from "vitest";
import { makePng } from "../src/media/png.js";
import { HARBOR, refusal, shape, serviceForFile } from "./helpers.js";
import { openEvents } from "./wait.js";

const T = `/api/desk/v1/t/${HARBOR}`;

const s = serviceForFile();

type Obj = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any
const threads = async (token = s.owner): Promise<Obj[]> =>
  (await s.h.call("GET", `${T}/chat`, { token })).body.threads;
const page = async (id: string, token = s.owner, query = ""): Promise<Obj> =>
  (await s.h.call("GET", `${T}/chat/${id}${query}`, { token })).body;
const send = (id: string, body: Obj, token = s.owner) =>
  s.h.call("POST", `${T}/chat/${id}/send`, { token, body });
const direct = async (token = s.owner, person = "p-sam") =>
  (await s.h.call("POST", `${T}/chat/direct`, { token, body: { person_id: person } })).body
    .thread_id as string;

async function upload(name: string, type: string, data: Buffer, token = s.owner) {
  const form = new FormData();
  form.append("file", new Blob([new Uint8Array(data)], { type }), name);
  const res = await fetch(`${s.h.base}${T}/chat/media`, {
    method: "POST",
    headers: { Authorization: `Bearer ${token}` },
    body: form,
  });
  return { status: res.status, body: (await res.json()) as Obj };
}
const png = makePng(4, 4, () => [200, 30, 30]);

describe("team chat: the list and a page", () => {
  it("lists the conversations with unread counts", async () => {
    const list = await threads();
    expect(new Set(list.map((t) => t.kind))).toEqual(new Set(["direct", "group", "team"]));
    for (const t of list) {
      shape(t, {
        id: "string",
        kind: "string",
        name: "string",
        participants: "array",
        member_count: "number",
        last_body: "string|null",
        last_at: "string|null",
        last_is_mine: "boolean",
        last_author: "string|null",
        unread: "number",
      });
    }
    expect(list.find((t) => t.name === "Sam Rivera")!.unread).toBe(2);
  });

  it("answers a page with media, a reply and reactions, and reading it clears the count", async () => {
    const group = (await threads()).find((t) => t.kind === "group")!;
    const body = await page(group.id);
    shape(body, { messages: "array", has_more: "boolean" });
    for (const m of body.messages) {
      shape(m, {
        id: "string",
        at: "string",
        mine: "boolean",
        author: "string",
        author_id: "string",
        body: "string",
        media: "array",
        reply: "object|null",
        reactions: "array",
        edited_at: "string|null",
        receipt: "string|null",
        read_by: "number|null",
      });
    }
    const withFile = body.messages.find((m: Obj) => m.media.some((x: Obj) => x.type === "application/pdf"));
    expect(withFile.reply).toMatchObject({ author: "Jordan Kim", gone: false });
    const pdf = withFile.media[0];
    expect(pdf.url.startsWith("/api/desk/v1/")).toBe(true);
    const file = await fetch(`${s.h.base}${pdf.url}?download=1`, {
      headers: { Authorization: `Bearer ${s.owner}`, Accept: "*/*" },
    });
    expect(file.headers.get("content-disposition")).toMatch(/^attachment/);
    expect(
      Buffer.from(await file.arrayBuffer())
        .subarray(0, 5)
        .toString(),
    ).toBe("%PDF-");
    const sam = (await threads()).find((t) => t.name === "Sam Rivera")!;
    await page(sam.id);
    expect((await threads()).find((t) => t.id === sam.id)!.unread).toBe(0);
  });

  it("pages back with before_at and before_id without moving the read cursor", async () => {
    const id = await direct(s.owner, "p-sam");
    for (let i = 0; i < 34; i++) await send(id, { body: `note ${i}` }, s.agent);
    const newest = await page(id, s.agent);
    expect(newest.messages).toHaveLength(30);
    expect(newest.has_more).toBe(true);
    const oldest = newest.messages[0];
    const earlier = await page(
      id,
      s.agent,
      `?before_at=${encodeURIComponent(oldest.at)}&before_id=${oldest.id}`,
    );
    expect(earlier.has_more).toBe(false);
    expect(earlier.messages.length).toBeGreaterThan(0);
    expect(earlier.messages.at(-1).at <= oldest.at).toBe(true);
    expect(earlier.messages.some((m: Obj) => m.id === oldest.id)).toBe(false);
    // the owner only paged back: their unread count stands
    await page(id, s.owner, `?before_at=${encodeURIComponent(oldest.at)}&before_id=${oldest.id}`);
    expect((await threads()).find((t) => t.id === id)!.unread).toBe(34);
  });

  it("hides a conversation from somebody not in it", async () => {
    const group = (await threads()).find((t) => t.kind === "group")!;
    expect((await s.h.call("GET", `${T}/chat/${group.id}`, { token: s.agent })).status).toBe(404);
  });
});

describe("team chat: writing", () => {
  it("sends with an attachment and a reply, tells the stream, and shows receipts", async () => {
    const id = await direct(s.owner, "p-sam");
    const stream = await openEvents(s.h, s.owner, HARBOR);
    const up = await upload("door.png", "image/png", png);
    expect(up.status).toBe(200);
    const first = await send(id, { body: "Picture of the door", uploads: [up.body.upload.id] });
    expect(first.status).toBe(200);
    await stream.next("messages");
    stream.close();
    const reply = await send(id, { body: "Looks good", reply_to: first.body.id }, s.agent);
    expect(reply.status).toBe(200);
    const mine = (await page(id)).messages.find((m: Obj) => m.id === first.body.id);
    expect(mine).toMatchObject({ mine: true, receipt: "read", read_by: 1 });
    expect(mine.media[0]).toMatchObject({ type: "image/png", name: "door.png", size: png.length });
    const answered = (await page(id)).messages.find((m: Obj) => m.id === reply.body.id);
    expect(answered.reply).toMatchObject({
      id: first.body.id,
      author: "Olivia Owens",
      body: "Picture of the door",
    });
  });

  it.each<[string, Obj, number]>([
    ["nothing to say", { body: "   " }, 400],
    ["more than 4000 characters", { body: "x".repeat(4001) }, 400],
    ["an upload that doesn't exist", { body: "hi", uploads: ["up0"] }, 400],
    ["a reply to another conversation's message", { body: "hi", reply_to: "cm0" }, 400],
  ])("refuses %s", async (_why, body, status) => {
    const res = await send(await direct(), body);
    expect(res.status).toBe(status);
    refusal(res);
  });

  it.each<[string, string, string, Buffer, number]>([
    [
      "a file over 10 MB",
      "big.pdf",
      "application/pdf",
      Buffer.concat([Buffer.from("%PDF-1.4\n"), Buffer.alloc(10_000_000)]),
      413,
    ],
    [
      "a program",
      "setup.exe",
      "application/octet-stream",
      Buffer.from("MZ\x90\x00\x03\x00\x00\x00\xff\xff", "latin1"),
      415,
    ],
    ["a picture named as a PDF", "scan.pdf", "application/pdf", png, 400],
  ])("refuses %s as an attachment", async (_why, name, type, data, status) => {
    const res = await upload(name, type, data);
    expect(res.status).toBe(status);
    expect(res.body.error.message).toMatch(/[.!]$/);
  });

  it.each([
    ["a CSV file", "list.csv", "text/csv", Buffer.from("name,phone\nAnn,2395550148\n")],
    [
      "a Word file",
      "letter.docx",
      "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
      Buffer.from("PK\x03\x04rest-of-zip", "latin1"),
    ],
    ["a JPEG named .jpeg", "photo.jpeg", "image/jpeg", Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 0x10])],
  ])("takes %s", async (_why, name, type, data) => {
    const res = await upload(name, type, data);
    expect(res.status).toBe(200);
    // given back before sending, it is gone
    const id = res.body.upload.id;
    expect((await s.h.call("DELETE", `${T}/chat/media?id=${id}`, { token: s.owner })).status).toBe(200);
    expect((await send(await direct(), { body: "x", uploads: [id] })).status).toBe(400);
  });

  it("toggles a reaction, and takes only emoji from the picker", async () => {
    const id = await direct();
    const sent = await send(id, { body: "React to me" });
    const react = (emoji: string, token = s.owner) =>
      s.h.call("POST", `${T}/chat/${id}/messages/${sent.body.id}/react`, { token, body: { emoji } });
    await react("👍", s.agent);
    await react("👍");
    const pill = async () => (await page(id)).messages.find((m: Obj) => m.id === sent.body.id).reactions;
    expect(await pill()).toEqual([{ emoji: "👍", count: 2, mine: true, names: ["Sam Rivera", "You"] }]);
    await react("👍");
    expect(await pill()).toEqual([{ emoji: "👍", count: 1, mine: false, names: ["Sam Rivera"] }]);
    expect((await react("🦄")).status).toBe(400);
  });

  it("lets only the author edit or delete, and finds words by search", async () => {
    const id = await direct();
    const sent = await send(id, { body: "Meeting at noon" });
    const path = `${T}/chat/${id}/messages/${sent.body.id}`;
    expect((await s.h.call("PATCH", path, { token: s.agent, body: { body: "hijacked" } })).status).toBe(403);
    expect((await s.h.call("PATCH", path, { token: s.owner, body: { body: "Meeting at one" } })).status).toBe(
      200,
    );
    const edited = (await page(id)).messages.find((m: Obj) => m.id === sent.body.id);
    expect(edited).toMatchObject({ body: "Meeting at one" });
    expect(edited.edited_at).not.toBeNull();
    const hits = await s.h.call("GET", `${T}/chat/${id}/search?q=MEETING%20at`, { token: s.owner });
    expect(hits.body.hits).toContainEqual({ id: sent.body.id });
    expect((await s.h.call("GET", `${T}/chat/${id}/search?q=m`, { token: s.owner })).status).toBe(400);
    expect((await s.h.call("DELETE", path, { token: s.agent })).status).toBe(403);
    const del = await s.h.call("DELETE", path, { token: s.owner });
    expect(del.status).toBe(200);
    expect(del.body.message).toMatch(/deleted/);
    expect((await page(id)).messages.some((m: Obj) => m.id === sent.body.id)).toBe(false);
  });
});

describe("team chat: starting and members", () => {
  it("opens the same direct conversation every time", async () => {
    expect(await direct(s.owner, "p-sam")).toBe(await direct(s.agent, "p-olivia"));
  });

  it.each<[string, string, Obj, number]>([
    ["a direct chat with yourself", "direct", { person_id: "p-olivia" }, 400],
    ["a direct chat with somebody who can't sign in", "direct", { person_id: "p-alex" }, 409],
    ["a group of one other", "group", { person_ids: ["p-sam"], name: null }, 400],
    ["a team the person is not in", "team", { queue_id: "t-billing" }, 403],
    ["a team that doesn't exist", "team", { queue_id: "t-none" }, 404],
  ])("refuses %s", async (_why, kind, body, status) => {
    const res = await s.h.call("POST", `${T}/chat/${kind}`, {
      token: kind === "team" ? s.agent : s.owner,
      body,
    });
    expect(res.status).toBe(status);
    refusal(res);
  });

  it("opens a team's one conversation and says nobody changes its members here", async () => {
    const res = await s.h.call("POST", `${T}/chat/team`, { token: s.agent, body: { queue_id: "t-front" } });
    expect(res.status).toBe(200);
    const members = await s.h.call("GET", `${T}/chat/${res.body.thread_id}/members`, { token: s.agent });
    shape(members.body, { name: "string", kind: "string", members: "array", can: "object" });
    expect(members.body.can).toEqual({ rename: false, add: false, remove_others: false, leave: false });
    const add = await s.h.call("POST", `${T}/chat/${res.body.thread_id}/members`, {
      token: s.agent,
      body: { add: ["p-olivia"] },
    });
    expect(add.status).toBe(409);
  });

  it("makes a group that can be renamed, grown and left", async () => {
    // a second sign-in person to make a group of three
    const made = await s.h.call("POST", `${T}/people/create`, {
      token: s.owner,
      body: { name: "Rita Gomez", email: "rita.chat@example.com", mobile: "", extension: "", role: "user" },
    });
    expect(made.status).toBe(200);
    const rita = (await s.h.call("GET", `${T}/people`, { token: s.owner })).body.people.find(
      (p: Obj) => p.name === "Rita Gomez",
    );
    const res = await s.h.call("POST", `${T}/chat/group`, {
      token: s.owner,
      body: { person_ids: ["p-sam", rita.id], name: "Cover rota" },
    });
    expect(res.status).toBe(200);
    const id = res.body.thread_id;
    const members = async (token = s.owner) =>
      (await s.h.call("GET", `${T}/chat/${id}/members`, { token })).body;
    expect((await members()).members.map((m: Obj) => m.name)).toEqual([
      "Olivia Owens",
      "Sam Rivera",
      "Rita Gomez",
    ]);
    expect((await members(s.agent)).can).toEqual({
      rename: true,
      add: true,
      remove_others: false,
      leave: true,
    });
    const change = (body: Obj, token = s.owner) =>
      s.h.call("POST", `${T}/chat/${id}/members`, { token, body });
    expect((await change({ name: "Friday cover", add: ["p-sam"] })).status).toBe(400);
    expect((await change({ name: "Friday cover" })).status).toBe(200);
    expect((await members()).name).toBe("Friday cover");
    expect((await change({ remove: rita.id }, s.agent)).status).toBe(403);
    expect((await change({ remove: "p-sam" }, s.agent)).status).toBe(200);
    expect((await s.h.call("GET", `${T}/chat/${id}`, { token: s.agent })).status).toBe(404);
    expect((await change({ add: ["p-sam"] })).status).toBe(200);
    expect((await members()).members).toHaveLength(3);
  });
});
