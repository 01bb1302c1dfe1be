import { describe, expect, it } from "vitest";
import { HARBOR, LAKESIDE, refusal, shape, serviceForFile } from "./helpers.js";

const T = `/api/desk/v1/t/${HARBOR}`;

const s = serviceForFile();

type Row = { id: string; name: string; extension: string | null; device_count: number; can_sign_in: boolean };
const people = async (tenant = HARBOR): Promise<Row[]> =>
  (await s.h.call("GET", `/api/desk/v1/t/${tenant}/people`, { token: s.owner })).body.people;
const named = async (name: string, tenant = HARBOR) => (await people(tenant)).find((p) => p.name === name);

describe("people: the list", () => {
  it("answers rows and the owner's rights", async () => {
    const res = await s.h.call("GET", `${T}/people`, { token: s.owner });
    expect(res.status).toBe(200);
    shape(res.body, { people: "array", can_create: "boolean", can_edit: "boolean", can_delete: "boolean" });
    for (const p of res.body.people) {
      shape(p, {
        id: "string",
        name: "string",
        email: "string|null",
        mobile: "string|null",
        extension: "string|null",
        device_count: "number",
        can_sign_in: "boolean",
      });
    }
    expect(res.body.can_delete).toBe(true);
    // somebody removed long ago is not listed, though old records keep their name
    expect(res.body.people.some((p: Row) => p.name === "Dr. Alan Reyes")).toBe(false);
  });

  it.each([
    ["GET", "/people"],
    ["POST", "/people/create"],
    ["PATCH", "/people/p-jordan"],
    ["DELETE", "/people/p-jordan"],
  ])("refuses %s %s without the people grant", async (method, path) => {
    const res = await s.h.call(method, `${T}${path}`, {
      token: s.agent,
      ...(method === "POST" || method === "PATCH" ? { body: {} } : {}),
    });
    expect(res.status).toBe(403);
    expect(refusal(res).code).toBe("permission_denied");
  });
});

describe("people: adding and changing", () => {
  it.each<[string, Record<string, unknown>, number, RegExp]>([
    ["a blank name", { name: " " }, 400, /name is empty/],
    ["an email that is not one", { email: "sam at home" }, 400, /email/],
    ["an extension already held", { extension: "102" }, 409, /already Sam Rivera's/],
    ["a team's extension", { extension: "600" }, 409, /Front desk team/],
    ["letters for an extension", { extension: "1o1" }, 400, /3 to 6 digits/],
    ["a mobile that can't be read", { mobile: "call me" }, 400, /mobile number/],
    ["a role that does not exist", { email: "x@example.com", role: "king" }, 400, /role/],
  ])("refuses %s", async (_why, change, status, words) => {
    const res = await s.h.call("POST", `${T}/people/create`, {
      token: s.owner,
      body: { name: "New Person", email: "", mobile: "", extension: "", role: "user", ...change },
    });
    expect(res.status).toBe(status);
    expect(refusal(res).message).toMatch(words);
  });

  it("adds somebody with a sign-in of their own", async () => {
    const res = await s.h.call("POST", `${T}/people/create`, {
      token: s.owner,
      body: {
        name: "Rita Gomez",
        email: "rita@example.com",
        mobile: "(239) 555-0111",
        extension: "106",
        role: "frontdesk",
      },
    });
    expect(res.status).toBe(200);
    expect(res.body.message).toMatch(/^Rita Gomez was added on extension 106\. An invitation/);
    expect(await named("Rita Gomez")).toMatchObject({ extension: "106", can_sign_in: true });
  });

  it("adds with a caveat when the extension is one the phone system keeps", async () => {
    const res = await s.h.call("POST", `${T}/people/create`, {
      token: s.owner,
      body: { name: "Ned Park", email: "", mobile: "", extension: "911", role: "admin" },
    });
    expect(res.status).toBe(200);
    expect(res.body.message).toMatch(/Extension 911 was refused/);
    expect(await named("Ned Park")).toMatchObject({ extension: null, can_sign_in: false });
  });

  it("moves a person's phones with their extension", async () => {
    const res = await s.h.call("PATCH", `${T}/people/p-jordan`, {
      token: s.owner,
      body: { name: "Jordan Kim", email: "jordan.kim@demo.velmaro.test", mobile: "", extension: "114" },
    });
    expect(res.status).toBe(200);
    expect(await named("Jordan Kim")).toMatchObject({ extension: "114", device_count: 1 });
  });
});

describe("people: removing", () => {
  it.each<[string, string, RegExp]>([
    ["somebody the phone system still rings", "p-priya", /still rings Dr\. Priya Lee/],
    ["yourself", "p-olivia", /can't remove yourself/],
  ])("refuses %s and changes nothing", async (_why, id, words) => {
    const res = await s.h.call("DELETE", `${T}/people/${id}`, { token: s.owner });
    expect(res.status).toBe(409);
    expect(refusal(res).message).toMatch(words);
    expect((await people()).some((p) => p.id === id)).toBe(true);
  });

  it("removes somebody; their phone stays as a spare", async () => {
    const res = await s.h.call("DELETE", `${T}/people/p-casey`, { token: s.owner });
    expect(res.status).toBe(200);
    expect(res.body.message).toMatch(
      /Casey Nguyen was removed\. Extension 105 is free again\. Their (2 )?phones? stay/,
    );
    expect(await named("Casey Nguyen")).toBeUndefined();
    const phones = (await s.h.call("GET", `${T}/devices`, { token: s.owner })).body.devices;
    expect(phones.find((d: { label: string }) => d.label === "Billing office")).toMatchObject({
      person: null,
      extension: null,
    });
    // they leave their teams and conversations
    const chats = (await s.h.call("GET", `${T}/chat`, { token: s.owner })).body.threads;
    const names = chats.flatMap((t: { participants: { name: string }[] }) =>
      t.participants.map((p) => p.name),
    );
    expect(names).not.toContain("Casey Nguyen");
    const again = await s.h.call("DELETE", `${T}/people/p-casey`, { token: s.owner });
    expect(again.status).toBe(404);
  });

  it("keeps each business's people apart", async () => {
    expect((await s.h.call("DELETE", `${T}/people/p-mike`, { token: s.owner })).status).toBe(404);
    expect(await named("Mike Dunn", LAKESIDE)).toBeDefined();
  });
});
