import { describe, expect, it } from "vitest";
import { makePng } from "../src/media/png.js";
import { HARBOR, refusal, shape, serviceForFile } from "./helpers.js";
import { openEvents, waitFor } from "./wait.js";

const T = `/api/desk/v1/t/${HARBOR}`;

const s = serviceForFile();

type Thread = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any
const list = async (token = s.owner, query = ""): Promise<{ threads: Thread[]; [k: string]: unknown }> =>
  (await s.h.call("GET", `${T}/messages${query}`, { token })).body;
const threadWith = async (tail: string, token = s.owner): Promise<Thread> =>
  (await list(token)).threads.find((t) => !t.is_group && t.participants[0] === tail)!;

/** A multipart upload of one file, as the client sends it. */
async function upload(path: string, name: string, type: string, data: Buffer, token = s.owner) {
  const form = new FormData();
  form.append("file", new Blob([new Uint8Array(data)], { type }), name);
  const res = await fetch(`${s.h.base}${path}`, {
    method: "POST",
    headers: { Authorization: `Bearer ${token}` },
    body: form,
  });
  return { status: res.status, body: (await res.json()) as Thread };
}
const png = makePng(8, 8, () => [10, 120, 200]);

describe("texts: the list", () => {
  it("answers threads with their messages and the send numbers", async () => {
    const res = await s.h.call("GET", `${T}/messages`, { token: s.owner });
    expect(res.status).toBe(200);
    shape(res.body, {
      threads: "array",
      can_send: "boolean",
      send_numbers: "array",
      lines: "object",
      can_manage_access: "boolean",
      scope_counts: "object",
    });
    for (const t of res.body.threads) {
      shape(t, {
        key: "string",
        who: "string",
        number: "string|null",
        ours: "string",
        is_group: "boolean",
        participants: "array",
        messages: "array",
        unread: "number",
        unanswered: "boolean",
        failed: "boolean",
        last_body: "string",
        last_direction: "string",
        last_at: "string",
        person: "string|null",
        count: "number",
        failed_count: "number",
        contact: "object|null",
      });
      for (const m of t.messages) {
        shape(m, {
          id: "string",
          direction: "string",
          body: "string",
          status: "string",
          occurred_at: "string",
          media: "array",
          recipients: "array",
          error: "string|null",
          from_number: "string",
        });
      }
    }
    const kinds = res.body.threads.map((t: Thread) => [
      t.is_group,
      t.failed,
      t.messages.some((m: Thread) => m.media.length > 0),
    ]);
    expect(kinds.some(([group]: boolean[]) => group)).toBe(true);
    expect(kinds.some(([, failed]: boolean[]) => failed)).toBe(true);
    expect(kinds.some(([, , picture]: boolean[]) => picture)).toBe(true);
    expect(res.body.scope_counts).toEqual({ mine: 1, shared: 2 });
  });

  it.each<[string, string, (threads: Thread[]) => boolean]>([
    ["mine", "?scope=mine", (ts) => ts.length > 0 && ts.every((t) => t.ours === "+12395550101")],
    ["shared", "?scope=shared", (ts) => ts.length > 0 && ts.every((t) => t.ours !== "+12395550101")],
    ["a name", "?q=maria", (ts) => ts.length === 1 && ts[0].who === "Maria Lopez"],
    ["digits", "?q=0171", (ts) => ts.length === 1 && ts[0].participants[0] === "2395550171"],
    ["words in a text", "?q=balance", (ts) => ts.length === 1],
  ])("narrows by %s", async (_why, query, holds) => {
    expect(holds((await list(s.owner, query)).threads)).toBe(true);
  });

  it("shows a person only the lines they may read", async () => {
    const mine = await list(s.agent);
    expect(new Set(mine.threads.map((t) => t.ours))).toEqual(new Set(["+12395550100"]));
    expect(mine.send_numbers).toEqual([{ e164: "+12395550100", label: "Front desk" }]);
  });

  it("marks a conversation read", async () => {
    const before = await threadWith("2395550142");
    expect(before.unread).toBeGreaterThan(0);
    expect(
      (await s.h.call("POST", `${T}/messages/read`, { token: s.owner, body: { key: before.key } })).status,
    ).toBe(200);
    expect((await threadWith("2395550142")).unread).toBe(0);
    expect(
      (await s.h.call("POST", `${T}/messages/read`, { token: s.owner, body: { key: "tt0" } })).status,
    ).toBe(404);
  });
});

describe("texts: sending", () => {
  it("puts a sent text in its thread, then reports it sent and delivered on the stream", async () => {
    const stream = await openEvents(s.h, s.owner, HARBOR);
    const res = await s.h.call("POST", `${T}/messages/send`, {
      token: s.owner,
      body: { to: ["(239) 555-0142"], from: "+12395550100", body: " See you at 3. ", media: [] },
    });
    expect(res.status).toBe(200);
    const sent = (await threadWith("2395550142")).messages.at(-1);
    expect(sent).toMatchObject({ direction: "out", body: "See you at 3.", status: "queued" });
    await stream.next("messages");
    await waitFor(async () => (await threadWith("2395550142")).messages.at(-1).status === "delivered");
    stream.close();
    expect((await threadWith("2395550142")).unanswered).toBe(false);
  });

  it("sends one group text and reports each leg", async () => {
    const res = await s.h.call("POST", `${T}/messages/send`, {
      token: s.owner,
      body: {
        to: ["+12395550125", "+12395550199", "+12395550125"],
        from: "+12395550100",
        body: "Office closes at noon Friday.",
        media: [],
      },
    });
    expect(res.status).toBe(200);
    const group = async (): Promise<Thread> => (await list()).threads.find((t) => t.key === res.body.key)!;
    expect((await group()).participants).toEqual(["2395550125", "2395550199"]);
    await waitFor(async () => (await group()).messages[0].status === "delivered");
    expect((await group()).messages[0].recipients).toEqual([
      { e164: "+12395550125", status: "delivered" },
      { e164: "+12395550199", status: "undelivered" },
    ]);
  });

  it.each<[string, Record<string, unknown>, string, number]>([
    ["nobody to send to", { to: [] }, "owner", 400],
    ["a number that isn't one", { to: ["call me"] }, "owner", 400],
    ["more than 8 people", { to: Array.from({ length: 9 }, (_, i) => `+1239555020${i}`) }, "owner", 400],
    ["the business's own line", { to: ["+12395550105"] }, "owner", 400],
    ["a line that isn't the business's", { from: "+13125550100" }, "owner", 400],
    ["a line the person may not use", { from: "+12395550105" }, "agent", 403],
    ["nothing to say", { body: "  ", media: [] }, "owner", 400],
    ["a picture that was never uploaded", { media: [{ file: "up0", name: "x.png", size: 1 }] }, "owner", 400],
    ["to as one number instead of a list", { to: "+12395550142" }, "owner", 400],
  ])("refuses %s", async (_why, change, who, status) => {
    const res = await s.h.call("POST", `${T}/messages/send`, {
      token: who === "owner" ? s.owner : s.agent,
      body: { to: ["+12395550142"], from: "+12395550100", body: "Hello", media: [], ...change },
    });
    expect(res.status).toBe(status);
    refusal(res);
  });

  it("takes a picture, sends it and serves the same bytes back", async () => {
    const up = await upload(`${T}/messages/media`, "chart.png", "image/png", png);
    expect(up.status).toBe(200);
    shape(up.body.attachment, { file: "string", name: "string", size: "number" });
    const res = await s.h.call("POST", `${T}/messages/send`, {
      token: s.owner,
      body: { to: ["+12395550178"], from: "+12395550100", body: "", media: [up.body.attachment] },
    });
    expect(res.status).toBe(200);
    const id = res.body.id;
    const got = await fetch(`${s.h.base}${T}/messages/${id}/media/0`, {
      headers: { Authorization: `Bearer ${s.owner}`, Accept: "image/*" },
    });
    expect(got.headers.get("content-type")).toBe("image/png");
    expect(Buffer.from(await got.arrayBuffer()).equals(png)).toBe(true);
    expect((await s.h.call("GET", `${T}/messages/${id}/media/1`, { token: s.owner })).status).toBe(404);
    // an attachment goes out once
    const again = await s.h.call("POST", `${T}/messages/send`, {
      token: s.owner,
      body: { to: ["+12395550178"], from: "+12395550100", body: "", media: [up.body.attachment] },
    });
    expect(again.status).toBe(400);
  });

  it.each<[string, string, string, Buffer, number]>([
    ["text pretending to be a picture", "notes.png", "image/png", Buffer.from("just words"), 415],
    ["a picture over 5 MB", "big.png", "image/png", Buffer.concat([png, Buffer.alloc(5_000_000)]), 413],
    ["an empty file", "empty.gif", "image/gif", Buffer.alloc(0), 400],
  ])("refuses %s as a picture", async (_why, name, type, data, status) => {
    const res = await upload(`${T}/messages/media`, name, type, data);
    expect(res.status).toBe(status);
    expect(res.body.error.message).toMatch(/[.!]$/);
  });

  it("deletes a sent text for the team but never a customer's", async () => {
    const thread = await threadWith("2395550142");
    const out = thread.messages.find((m: Thread) => m.direction === "out");
    const inbound = thread.messages.find((m: Thread) => m.direction === "in");
    const res = await s.h.call("DELETE", `${T}/messages/${out.id}`, { token: s.owner });
    expect(res.status).toBe(200);
    expect(res.body.message).toMatch(/stays on their phone/);
    expect((await threadWith("2395550142")).messages.some((m: Thread) => m.id === out.id)).toBe(false);
    const refused = await s.h.call("DELETE", `${T}/messages/${inbound.id}`, { token: s.owner });
    expect(refused.status).toBe(409);
    refusal(refused);
  });
});

describe("texts: who can use a number", () => {
  it("answers the rows and lets a manager give and take back access", async () => {
    const res = await s.h.call("GET", `${T}/messages/lines/ln-billing/access`, { token: s.owner });
    expect(res.status).toBe(200);
    shape(res.body, { number: "object", rows: "array", can_manage: "boolean" });
    for (const row of res.body.rows) {
      shape(row, {
        user_id: "string",
        name: "string",
        own: "boolean",
        view: "boolean",
        send: "boolean",
        manage: "boolean",
        provider: "boolean",
        explicit: "boolean",
        administers: "boolean",
      });
    }
    expect(res.body.rows.some((r: Thread) => r.provider)).toBe(true);

    const give = await s.h.call("PUT", `${T}/messages/lines/ln-billing/access`, {
      token: s.owner,
      body: { user_id: "u-agent", view: true, send: false, manage: false },
    });
    expect(give.status).toBe(200);
    expect((await list(s.agent)).threads.some((t) => t.ours === "+12395550105")).toBe(true);
    expect((await list(s.agent)).send_numbers).toHaveLength(1);

    const back = await s.h.call("DELETE", `${T}/messages/lines/ln-billing/access?user=u-agent`, {
      token: s.owner,
    });
    expect(back.status).toBe(200);
    expect((await list(s.agent)).threads.some((t) => t.ours === "+12395550105")).toBe(false);
  });

  it.each<[string, string, Record<string, unknown>, number]>([
    [
      "manage for a role that can't administer",
      "owner",
      { user_id: "u-agent", view: true, send: true, manage: true },
      409,
    ],
    ["a flag left out", "owner", { user_id: "u-agent", view: true, send: true }, 400],
    [
      "the provider's row",
      "owner",
      { user_id: "provider:Bayline Voice", view: false, send: false, manage: false },
      409,
    ],
    [
      "somebody not on the account",
      "owner",
      { user_id: "u-nobody", view: true, send: true, manage: false },
      404,
    ],
    [
      "a person without the right to manage",
      "agent",
      { user_id: "u-agent", view: true, send: true, manage: false },
      403,
    ],
  ])("refuses %s", async (_why, who, body, status) => {
    const res = await s.h.call("PUT", `${T}/messages/lines/ln-front/access`, {
      token: who === "owner" ? s.owner : s.agent,
      body,
    });
    expect(res.status).toBe(status);
    refusal(res);
  });

  it("hides a line the person can't read", async () => {
    expect((await s.h.call("GET", `${T}/messages/lines/ln-billing/access`, { token: s.agent })).status).toBe(
      404,
    );
  });
});

describe("recipients", () => {
  it.each([
    ["sms", "people"],
    ["chat", "teams"],
  ])("answers the %s picker", async (mode, filled) => {
    const res = await s.h.call("GET", `${T}/recipients?mode=${mode}`, { token: s.owner });
    expect(res.status).toBe(200);
    shape(res.body, {
      contacts: "array",
      people: "array",
      teams: "array",
      teams_note: "string|null",
      withheld: "array",
    });
    expect(res.body[filled].length).toBeGreaterThan(0);
    const entry = res.body[filled][0];
    shape(entry, {
      kind: "string",
      id: "string",
      name: "string",
      e164: "string|null",
      label: "string",
      extension: "string|null",
      members: "number|null",
      also_contact: "boolean",
      numbers: "array",
    });
  });

  it("finds a contact by a piece of its number and offers every number it has", async () => {
    const res = await s.h.call("GET", `${T}/recipients?mode=sms&q=555-0142`, { token: s.owner });
    expect(res.body.contacts.map((c: Thread) => c.name)).toEqual(["Maria Lopez"]);
    expect(res.body.contacts[0].numbers.length).toBeGreaterThan(1);
  });

  it("offers only signed-in coworkers in chat", async () => {
    const res = await s.h.call("GET", `${T}/recipients?mode=chat`, { token: s.owner });
    expect(res.body.people.map((p: Thread) => p.name)).toEqual([
      "Sam Rivera",
      "Dr. Priya Lee",
      "Jordan Kim",
      "Casey Nguyen",
    ]);
  });
});
