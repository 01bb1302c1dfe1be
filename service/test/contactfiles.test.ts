import { describe, expect, it } from "vitest";
import { parseCsv } from "../src/routes/contactfiles.js";
import { HARBOR, refusal, shape, serviceForFile } from "./helpers.js";

const T = `/api/desk/v1/t/${HARBOR}`;

const s = serviceForFile();

type Obj = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any

const FILE = [
  "First Name,Last Name,Company,Mobile,Email,Notes",
  'Ann,Lee,,(239) 555-0301,ann@example.com,"Likes mornings, not Mondays"',
  "Bob,Ray,,2395550302,,",
  "Maria,Lopez,,+1 239 555 0142,,already saved",
  ',,Sunrise Bakery,239.555.0303,,=HYPERLINK("http://x")',
  "Nobody,Here,,not a number,,",
  "Bob,Twin,,239-555-0302,,",
].join("\r\n");

const importing = (body: Obj, token = s.owner) => s.h.call("POST", `${T}/contacts/import`, { token, body });

describe("contact import", () => {
  it("reads quoted fields, doubled quotes, line breaks in quotes and a byte-order mark", () => {
    expect(parseCsv('\uFEFFa,b\r\n"x, y","say ""hi"""\n"two\nlines",z\n\n')).toEqual([
      ["a", "b"],
      ["x, y", 'say "hi"'],
      ["two\nlines", "z"],
    ]);
  });

  it("offers the tags that exist", async () => {
    const res = await s.h.call("GET", `${T}/contacts/import`, { token: s.owner });
    expect(res.status).toBe(200);
    expect(res.body.tags).toContain("patient");
  });

  it("analyses a file: suggests the columns and says what would be created, skipped and refused", async () => {
    const res = await importing({ step: "analyse", text: FILE, options: null });
    expect(res.status).toBe(200);
    shape(res.body, {
      rowCount: "number",
      columns: "array",
      suggested: "array",
      sample: "array",
      createdN: "number",
      skips: "array",
      rejects: "array",
    });
    expect(res.body.suggested).toEqual(["first_name", "last_name", "company", "phone", "email", "note"]);
    expect(res.body.rowCount).toBe(6);
    expect(res.body.createdN).toBe(3);
    expect(res.body.skips).toEqual([
      { row: 4, name: "Maria Lopez", number: "+12395550142", existing: "Maria Lopez" },
    ]);
    expect(res.body.rejects.map((r: Obj) => [r.row, r.why])).toEqual([
      [6, "Its phone number can't be read."],
      [7, "It has the same number as row 3."],
    ]);
    // a column not imported changes the figures
    const without = await importing({
      step: "analyse",
      text: FILE,
      options: {
        mapping: ["first_name", "last_name", "company", "skip", "email", "note"],
        tags: [],
        privateToMe: false,
        kind: "auto",
      },
    });
    expect(without.body.createdN).toBe(0);
  });

  it.each<[string, Obj, number]>([
    ["a step it doesn't know", { step: "merge", text: FILE }, 400],
    [
      "choices that don't match the columns",
      {
        step: "analyse",
        text: FILE,
        options: { mapping: ["phone"], tags: [], privateToMe: false, kind: "auto" },
      },
      400,
    ],
    [
      "a field it doesn't know",
      {
        step: "analyse",
        text: FILE,
        options: {
          mapping: ["phone", "x", "skip", "skip", "skip", "skip"],
          tags: [],
          privateToMe: false,
          kind: "auto",
        },
      },
      400,
    ],
    ["a run without options", { step: "run", text: FILE, options: null }, 400],
    ["a quote that never ends", { step: "analyse", text: 'a,b\n"open,x', options: null }, 400],
    [
      "over 5,000 rows",
      { step: "analyse", text: `Name,Phone\n${"A,2395550100\n".repeat(5001)}`, options: null },
      400,
    ],
  ])("refuses %s", async (_why, body, status) => {
    const res = await importing(body);
    expect(res.status).toBe(status);
    refusal(res);
  });

  it("refuses a person who may not change contacts", async () => {
    const res = await importing({ step: "analyse", text: FILE, options: null }, s.agent);
    expect(res.status).toBe(403);
    refusal(res);
  });

  it("imports what the analysis showed, never touching an existing contact, and exports it safely", async () => {
    const options = {
      mapping: ["first_name", "last_name", "company", "phone", "email", "note"],
      tags: ["imported"],
      privateToMe: false,
      kind: "auto",
    };
    const res = await importing({ step: "run", text: FILE, options, filename: "leads.csv" });
    expect(res.status).toBe(200);
    expect(res.body).toEqual({ created: 3, skipped: 1, rejected: 2 });
    const list = (await s.h.call("GET", `${T}/contacts?scope=company&q=sunrise`, { token: s.owner })).body
      .contacts;
    expect(list).toMatchObject([{ name: "Sunrise Bakery", kind: "business", tags: ["imported"] }]);
    const again = await importing({ step: "run", text: FILE, options, filename: "leads.csv" });
    expect(again.body.created).toBe(0);

    const csv = await fetch(`${s.h.base}${T}/contacts/export`, {
      headers: { Authorization: `Bearer ${s.owner}`, Accept: "text/csv" },
    });
    expect(csv.headers.get("content-type")).toMatch(/^text\/csv/);
    expect(csv.headers.get("content-disposition")).toBe(`attachment; filename="contacts-${HARBOR}.csv"`);
    const rows = parseCsv(await csv.text());
    expect(rows[0].slice(0, 3)).toEqual(["First name", "Last name", "Display name"]);
    const bakery = rows.find((r) => r[2] === "Sunrise Bakery")!;
    // a formula is written as text, a phone number as itself
    expect(bakery[10]).toBe('\'=HYPERLINK("http://x")');
    expect(bakery[5]).toBe("+12395550303");
    expect(rows.find((r) => r[0] === "Ann")![10]).toBe("Likes mornings, not Mondays");
  });
});
