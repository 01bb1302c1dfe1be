import { describe, expect, it } from "vitest";
import { HARBOR, LAKESIDE, refusal, shape, serviceForFile } from "./helpers.js";

const s = serviceForFile({ fresh: true });

const T = (tenant = HARBOR) => `/api/desk/v1/t/${tenant}`;
type Row = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any
const list = async (query: string, token = s.owner, tenant = HARBOR) =>
  (await s.h.call("GET", `${T(tenant)}/contacts${query}`, { token })).body;
const save = (body: Record<string, unknown>, token = s.owner) =>
  s.h.call("POST", `${T()}/contacts/save`, { token, body });
const maria = async () =>
  ((await list("?scope=company")).contacts as Row[]).find((c) => c.name === "Maria Lopez")!;

describe("the contact list", () => {
  it("gives rows with the fields the client reads, per tab", async () => {
    const body = await list("?scope=company");
    shape(body, {
      contacts: "array",
      capped: "boolean",
      totals: "object",
      can_edit: "boolean",
      can_import: "boolean",
    });
    for (const c of body.contacts as Row[]) {
      shape(c, {
        id: "string",
        name: "string",
        kind: "string",
        e164: "string|null",
        digits: "string",
        tags: "array",
        mine: "boolean",
        updated_at: "string",
      });
      expect(c.mine).toBe(false);
    }
    const mine = await list("?scope=mine");
    expect(mine.contacts.map((c: Row) => c.name)).toEqual(["Ben Owens"]);
    expect(body.totals).toEqual({ shared: body.contacts.length, mine: 1 });
  });

  it("keeps private contacts private", async () => {
    const names = ((await list("?scope=company", s.agent)).contacts as Row[]).map((c) => c.name);
    expect(names).not.toContain("Ben Owens");
    expect(((await list("?scope=mine", s.agent)).contacts as Row[]).map((c) => c.name)).toEqual([
      "Ray Dalton",
    ]);
  });

  it.each([
    ["ten digits", "?q=2395550142"],
    ["a formatted number", "?q=(239)%20555-0142"],
    ["E.164", "?q=%2B12395550142"],
    ["a word of the name and a tag", "?scope=company&q=maria%20patient"],
  ])("finds a contact by %s", async (_why, query) => {
    const body = await list(query);
    expect(body.contacts.map((c: Row) => c.name)).toEqual(["Maria Lopez"]);
    expect(body.contacts[0].digits).toBe("12395550142");
  });

  it("stops at 500 a tab and says so; searching reaches past it", async () => {
    const body = await list("?scope=company", s.owner, LAKESIDE);
    expect(body.contacts).toHaveLength(500);
    expect(body.capped).toBe(true);
    expect(body.totals.shared).toBeGreaterThan(500);
    const beyond = (await list("?scope=company&q=Zoe%20Adams", s.owner, LAKESIDE)).contacts as Row[];
    expect(beyond.length).toBeGreaterThan(0);
    expect(beyond.every((c) => c.name === "Zoe Adams")).toBe(true);
  });
});

describe("one contact", () => {
  it("gives the whole record, the first number labelled Phone", async () => {
    const res = await s.h.call("GET", `${T()}/contacts/${(await maria()).id}`, { token: s.owner });
    shape(res.body, {
      id: "string",
      kind: "string",
      name: "string",
      firstName: "string",
      lastName: "string",
      company: "string",
      jobTitle: "string",
      email: "string",
      note: "string",
      numbers: "array",
      privateToMe: "boolean",
      editable: "boolean",
      canShare: "boolean",
      fax: "string",
      address: "string",
      tags: "array",
      addedBy: "string|null",
      addedAt: "string|null",
    });
    expect(res.body.numbers[0]).toEqual({ label: "Phone", value: "+12395550142" });
    expect(res.body.numbers.length).toBe(3);
    expect(res.body.editable).toBe(true);
  });

  it("lists at most three recent activities with display times", async () => {
    const res = await s.h.call("GET", `${T()}/contacts/${(await maria()).id}/activity`, { token: s.owner });
    expect(res.body.activity.length).toBeGreaterThan(0);
    expect(res.body.activity.length).toBeLessThanOrEqual(3);
    for (const a of res.body.activity) {
      shape(a, { direction: "string", kind: "string", at: "string" });
      expect(a.at).toMatch(/^(Today|Yesterday|[A-Z][a-z]{2}, [A-Z][a-z]{2} \d{1,2}), \d{1,2}:\d\d [AP]M$/);
    }
  });

  it("a person without the edit grant cannot change a shared contact they did not add", async () => {
    const id = (await maria()).id;
    const record = await s.h.call("GET", `${T()}/contacts/${id}`, { token: s.agent });
    expect(record.body.editable).toBe(false);
    const del = await s.h.call("DELETE", `${T()}/contacts/${id}`, { token: s.agent });
    expect(del.status).toBe(403);
    refusal(del);
  });

  it("moves a contact between the tabs", async () => {
    const id = (await maria()).id;
    const res = await s.h.call("POST", `${T()}/contacts/${id}/visibility`, {
      token: s.owner,
      body: { private: true },
    });
    expect(res.body.message).toEqual(expect.any(String));
    expect(((await list("?scope=mine")).contacts as Row[]).some((c) => c.id === id)).toBe(true);
    expect(((await list("?scope=company", s.agent)).contacts as Row[]).some((c) => c.id === id)).toBe(false);
    await s.h.call("POST", `${T()}/contacts/${id}/visibility`, { token: s.owner, body: { private: false } });
    expect(((await list("?scope=company", s.agent)).contacts as Row[]).some((c) => c.id === id)).toBe(true);
  });

  it("archives a contact", async () => {
    const id = (await maria()).id;
    expect((await s.h.call("DELETE", `${T()}/contacts/${id}`, { token: s.owner })).body.message).toMatch(
      /Maria Lopez/,
    );
    expect((await s.h.call("GET", `${T()}/contacts/${id}`, { token: s.owner })).status).toBe(404);
  });
});

describe("saving", () => {
  const newPerson = {
    id: null,
    kind: "person",
    firstName: " Nina ",
    lastName: "Park",
    displayName: "",
    company: "",
    jobTitle: "",
    email: "",
    fax: "",
    address: "",
    note: "New patient",
    tags: ["patient", "Patient", "x".repeat(60)],
    numbers: [
      { label: "Mobile", value: "(239) 555-0177" },
      { label: "", value: "" },
    ],
    name: "Nina Park",
    number: "(239) 555-0177",
  };

  it("saves a new contact that is then listed and found by its number", async () => {
    const res = await save(newPerson);
    expect(res.status).toBe(200);
    expect(res.body.message).toMatch(/Nina Park/);
    const found = (await list("?q=2395550177")).contacts as Row[];
    expect(found.map((c) => c.name)).toEqual(["Nina Park"]);
    const record = (await s.h.call("GET", `${T()}/contacts/${found[0].id}`, { token: s.owner })).body;
    expect(record.tags).toEqual(["patient", "x".repeat(40)]);
    expect(record.numbers).toEqual([{ label: "Phone", value: "+12395550177" }]);
    expect(record.addedBy).toBe("Olivia Owens");
  });

  it("edits a contact in place", async () => {
    const id = (await maria()).id;
    const res = await save({
      ...newPerson,
      id,
      firstName: "Maria",
      lastName: "Lopez-Reyes",
      numbers: [{ label: "Mobile", value: "+12395550142" }],
    });
    expect(res.status).toBe(200);
    const record = (await s.h.call("GET", `${T()}/contacts/${id}`, { token: s.owner })).body;
    expect(record.name).toBe("Maria Lopez-Reyes");
  });

  it("a business is saved under its own name", async () => {
    await save({
      id: null,
      kind: "business",
      firstName: "x",
      lastName: "y",
      displayName: "Bayside Labs",
      numbers: [{ label: "Main", value: "2395550166" }],
    });
    const row = ((await list("?q=bayside")).contacts as Row[])[0];
    expect(row).toMatchObject({ name: "Bayside Labs", kind: "business" });
  });

  it.each([
    [
      "the same number as a shared contact, naming who has it",
      { numbers: [{ label: "Mobile", value: "(239) 555-0142" }] },
      /Maria Lopez/,
    ],
    [
      "the same number as somebody's private contact, naming nobody",
      { numbers: [{ label: "Mobile", value: "239-555-0131" }] },
      /private/,
    ],
  ])("refuses %s", async (_why, change, words) => {
    const res = await save({ ...newPerson, ...change }, s.agent);
    expect(res.status).toBe(409);
    const error = refusal(res);
    expect(error.message).toMatch(words);
    expect(error.message).not.toMatch(/Ben Owens/);
  });

  it.each([
    ["no name", { firstName: "", lastName: "", name: "" }],
    ["a seven-digit number only", { numbers: [{ label: "Mobile", value: "555-0142" }] }],
    ["a malformed email", { email: "nina at home" }],
  ])("refuses %s with a sentence", async (_why, change) => {
    const res = await save({ ...newPerson, ...change });
    expect(res.status).toBe(400);
    refusal(res);
  });

  it("a private contact made by the agent stays the agent's", async () => {
    await save({ ...newPerson, privateToMe: true, private: true }, s.agent);
    expect(((await list("?scope=mine", s.agent)).contacts as Row[]).map((c) => c.name)).toContain(
      "Nina Park",
    );
    expect(((await list("?scope=company")).contacts as Row[]).map((c) => c.name)).not.toContain("Nina Park");
  });
});
