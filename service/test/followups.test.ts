import { describe, expect, it } from "vitest";
import { HARBOR, refusal, shape, serviceForFile } from "./helpers.js";

const T = `/api/desk/v1/t/${HARBOR}`;

const s = serviceForFile();

type Obj = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any
const queue = async (token = s.owner): Promise<Obj> =>
  (await s.h.call("GET", `${T}/follow-ups`, { token })).body;
const act = (body: Obj, token = s.owner) => s.h.call("POST", `${T}/follow-ups`, { token, body });

describe("follow-ups", () => {
  it("answers the queue with its counts, people and sources", async () => {
    const q = await queue();
    shape(q, {
      items: "array",
      counts: "object",
      can_assign_others: "boolean",
      people: "array",
      sources: "object",
    });
    for (const item of q.items) {
      shape(item, {
        id: "string",
        kind: "string",
        who: "string",
        number: "string|null",
        detail: "string",
        at: "string",
        status: "string",
        assignee: "object|null",
        decided_by: "string|null",
        decided_at: "string|null",
        reopened: "boolean",
        open: "object",
      });
    }
    expect(new Set(q.items.map((i: Obj) => i.kind))).toEqual(new Set(["call", "voicemail", "text"]));
    expect(new Set(q.items.map((i: Obj) => i.status))).toEqual(new Set(["open", "assigned", "done"]));
    expect(q.counts.open).toBe(q.items.filter((i: Obj) => i.status === "open").length);
    expect(q.sources).toEqual({ calls: true, texts: true });
    const voicemail = q.items.find((i: Obj) => i.kind === "voicemail");
    expect(voicemail.open.voicemail_id).toMatch(/^vm/);
  });

  it("moves an item through claim, hand back, assign, done and reopen", async () => {
    const item = (await queue(s.agent)).items.find((i: Obj) => i.status === "open");
    const claimed = await act({ id: item.id, action: "claim" }, s.agent);
    expect(claimed.status).toBe(200);
    expect(claimed.body.items.find((i: Obj) => i.id === item.id)).toMatchObject({
      status: "assigned",
      assignee: { user_id: "u-agent", is_me: true },
    });

    const late = await act({ id: item.id, action: "claim" });
    expect(late.status).toBe(409);
    expect(refusal(late).message).toMatch(/^Sam Rivera took that one first\./);

    expect((await act({ id: item.id, action: "unassign" }, s.agent)).status).toBe(200);
    const given = await act({ id: item.id, action: "assign", user_id: "u-agent" });
    expect(given.body.items.find((i: Obj) => i.id === item.id).assignee.name).toBe("Sam Rivera");

    const done = await act({ id: item.id, action: "done" }, s.agent);
    expect(done.body.items.find((i: Obj) => i.id === item.id)).toMatchObject({
      status: "done",
      decided_by: "Sam Rivera",
    });
    const reopened = await act({ id: item.id, action: "reopen" });
    expect(reopened.body.items.find((i: Obj) => i.id === item.id)).toMatchObject({
      status: "open",
      decided_by: null,
    });
  });

  it.each<[string, Obj, string, number]>([
    ["an action it doesn't know", { action: "ignore" }, "owner", 400],
    ["an item that isn't there", { id: "fu0", action: "claim" }, "owner", 404],
    ["handing to others without the right", { action: "assign", user_id: "u-owner" }, "agent", 403],
    ["handing to somebody not on the business", { action: "assign", user_id: "u-nobusiness" }, "owner", 400],
  ])("refuses %s", async (_why, change, who, status) => {
    const item = (await queue()).items.find((i: Obj) => i.status === "open");
    const res = await act({ id: item.id, ...change }, who === "owner" ? s.owner : s.agent);
    expect(res.status).toBe(status);
    refusal(res);
  });

  it("shows one caller's missed calls as one item, and moves them together", async () => {
    const biz = s.h.service.app.state.businesses.get(HARBOR)!;
    const first = biz.followUps.find((f) => f.kind === "call" && f.status === "open")!;
    biz.followUps.push({
      ...first,
      id: "fu-earlier",
      at: new Date(Date.parse(first.at) - 3600_000).toISOString(),
    });
    const shown = (await queue()).items.filter((i: Obj) => i.number === first.number && i.kind === "call");
    expect(shown).toHaveLength(1);
    expect(shown[0]).toMatchObject({ id: first.id, detail: "2 missed calls" });
    await act({ id: first.id, action: "done" });
    expect(
      biz.followUps.filter((f) => f.number === first.number && f.kind === "call").map((f) => f.status),
    ).toEqual(["done", "done"]);
  });

  it("drops a text item by itself once somebody replies", async () => {
    const item = (await queue()).items.find((i: Obj) => i.kind === "text" && i.status === "open");
    const sent = await s.h.call("POST", `${T}/messages/send`, {
      token: s.owner,
      body: { to: [item.number], from: "+12395550100", body: "On it.", media: [] },
    });
    expect(sent.status).toBe(200);
    expect((await queue()).items.some((i: Obj) => i.id === item.id)).toBe(false);
  });
});
