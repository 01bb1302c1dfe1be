import { DeskError } from "../../api/client";
import { describe, expect, it } from "vitest";
import {
  bulkSentence,
  compareVals,
  csvCell,
  csvText,
  eachRow,
  firstRefusal,
  matchesQuery,
  pageWindow,
  readPageSize,
  searchText,
  sortRows,
  type Cell,
} from "./rules";

describe("compareVals", () => {
  it.each([
    ["numbers by difference", 2, 10, -1],
    ["equal numbers", 3, 3, 0],
    ["digit runs by number", "Ext 9", "Ext 10", -1],
    ["letter case ignored", "alpha", "ALPHA", 0],
    ["accents ignored", "Émile", "emile", 0],
    ["text alphabetically", "Bravo", "alpha", 1],
    ["true after false", true, false, 1],
    ["a boolean against a number as 1 and 0", false, 1, -1],
    ["dates as times", new Date(2024, 0, 2), new Date(2024, 0, 1), 1],
    ["empty text last", "", "a", 1],
    ["none last", null, 0, 1],
    ["a value before none", "z", undefined, -1],
    ["two empties equal", null, "", 0],
  ] as [string, Cell, Cell, number][])("%s", (_why, a, b, sign) => {
    expect(Math.sign(compareVals(a, b))).toBe(sign);
  });
});

describe("sortRows", () => {
  const rows = [
    { n: "b", v: 2 },
    { n: "none1", v: null },
    { n: "a", v: 1 },
    { n: "empty", v: "" },
    { n: "b2", v: 2 },
    { n: "none2", v: undefined },
  ] as { n: string; v: Cell }[];

  it.each([
    ["asc", ["a", "b", "b2", "none1", "empty", "none2"]],
    ["desc", ["b", "b2", "a", "none1", "empty", "none2"]],
  ] as const)("%s keeps empties last in their order and ties stable", (dir, order) => {
    expect(sortRows(rows, (r) => r.v, dir).map((r) => r.n)).toEqual(order);
  });

  it("sorts extensions naturally", () => {
    const exts = ["Ext 10", "Ext 9", "ext 100", "Ext 1"];
    expect(sortRows(exts, (e) => e, "asc")).toEqual(["Ext 1", "Ext 9", "Ext 10", "ext 100"]);
  });
});

describe("search", () => {
  const row = searchText(["Ana López", "204", null, "", "Front desk"]);
  it.each([
    ["two words across two fields", "ana 204", true],
    ["a word of one field only", "ana", true],
    ["one word missing", "ana 305", false],
    ["an empty query", "", true],
    ["blanks between words", "  ana    desk ", true],
    ["never across a field boundary", "lópez204", false],
    ["never across the join", "204front", false],
  ])("%s", (_why, q, hit) => {
    expect(matchesQuery(row, q.trim().toLowerCase())).toBe(hit);
  });

  it("leaves empty values out and lower-cases", () => {
    expect(searchText(["A", null, "", "B"]).split("\u0001")).toEqual(["a", "b"]);
    expect(searchText(42)).toBe("42");
  });
});

describe("pageWindow", () => {
  it.each([
    ["an empty list", 0, 25, 0, { page: 0, pages: 1, from: 0, to: 0 }],
    ["one full page", 25, 25, 0, { page: 0, pages: 1, from: 1, to: 25 }],
    ["26 rows, page 2", 26, 25, 1, { page: 1, pages: 2, from: 26, to: 26 }],
    ["26 rows on page 2 after a deletion", 25, 25, 1, { page: 0, pages: 1, from: 1, to: 25 }],
    ["a page past the end", 120, 50, 9, { page: 2, pages: 3, from: 101, to: 120 }],
    ["a negative page", 120, 50, -3, { page: 0, pages: 3, from: 1, to: 50 }],
  ])("%s", (_why, total, size, wanted, out) => {
    expect(pageWindow(total, size, wanted)).toEqual(out);
  });

  it.each([
    ["25", 25],
    ["50", 50],
    ["100", 100],
    ["30", null],
    ["", null],
    [null, null],
  ])("a stored size of %s reads as %s", (stored, size) => {
    expect(readPageSize(stored)).toBe(size);
  });
});

describe("CSV", () => {
  it.each([
    ["none", null, ""],
    ["a plain word", "Ana", "Ana"],
    ["a number", 42, "42"],
    ["a formula", "=SUM(A1)", "'=SUM(A1)"],
    ["a plus", "+15550100199", "'+15550100199"],
    ["a minus", "-3", "'-3"],
    ["an at sign", "@cmd", "'@cmd"],
    ["a leading tab", "\tx", "'\tx"],
    ["a leading carriage return", "\rx", `"'\rx"`],
    ["a comma", "Lopez, Ana", `"Lopez, Ana"`],
    ["a quote", 'say "hi"', `"say ""hi"""`],
    ["a line feed", "a\nb", `"a\nb"`],
    ["a formula with a comma", "=A1,B1", `"'=A1,B1"`],
  ] as [string, Cell, string][])("%s", (_why, v, out) => {
    expect(csvCell(v)).toBe(out);
  });

  it("starts with a byte-order mark and joins lines with CR LF", () => {
    expect(
      csvText(
        ["Name", "Number"],
        [
          ["Ana", "+1555"],
          ["Bo", null],
        ],
      ),
    ).toBe("\uFEFFName,Number\r\nAna,'+1555\r\nBo,");
  });
});

describe("eachRow and bulkSentence", () => {
  it("runs one after another and counts throws, false and refused responses as failed", async () => {
    let running = 0;
    let most = 0;
    const seen: string[] = [];
    const result = await eachRow(
      ["a", "b", "c", "d", "e"],
      async (k) => {
        running++;
        most = Math.max(most, running);
        await new Promise((r) => setTimeout(r, 1));
        running--;
        if (k === "b") throw new Error("That message is gone.");
        if (k === "c") return false;
        if (k === "d") return new Response(null, { status: 403 });
        return { ok: true, unheard: 3 };
      },
      (k) => seen.push(k),
    );
    expect(most).toBe(1);
    expect(result).toMatchObject({ ok: 2, failed: 3, okKeys: ["a", "e"], failedKeys: ["b", "c", "d"] });
    expect(seen).toEqual(result.okKeys);
    expect((result.errors[0] as Error).message).toBe("That message is gone.");
  });

  it("counts a refused delete as failed and quotes its sentence, whichever way it arrives", async () => {
    const refusal = new DeskError("conflict", "Dr. Priya Lee has appointments booked.", 409);
    const result = await eachRow(["thrown", "answered", "done"], async (k) => {
      if (k === "thrown") throw refusal;
      // An answer that says it was refused, with no HTTP status on it.
      if (k === "answered") return { ok: false, message: "Not removed." };
      return { message: "Removed." };
    });
    expect(result).toMatchObject({ ok: 1, failed: 2, okKeys: ["done"], failedKeys: ["thrown", "answered"] });
    expect(firstRefusal(result)).toBe("Dr. Priya Lee has appointments booked.");
    expect(firstRefusal({ errors: [] })).toBeNull();
  });

  it.each([
    [{ ok: 3, failed: 0 }, "marked heard", "3 marked heard."],
    [{ ok: 2, failed: 1 }, "deleted", "2 deleted, 1 could not be."],
    [{ ok: 0, failed: 2 }, "deleted", "None deleted, 2 could not be."],
    [{ ok: 0, failed: 0 }, "sent again", "None sent again."],
  ])("%o %s", (result, verb, out) => {
    expect(bulkSentence(result, verb)).toBe(out);
  });
});
