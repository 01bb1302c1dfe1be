import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { ContactRow } from "../../api/contacts";
import { matchesQuery, searchText, sortRows } from "../../ui/list/rules";
import { analysis, contactRecord, contactRow } from "./fixtures";
import {
  activityLabel,
  bulkDeleteOutcome,
  CONTACT_SORT,
  contactSearch,
  countWords,
  dateAdded,
  decodeImportFile,
  detailFromRecord,
  detailFromRow,
  detailOf,
  exportFileName,
  fieldAt,
  firstMapping,
  importDoneSentence,
  importFigures,
  importOptions,
  inTab,
  isCsvFile,
  localDate,
  noteColumnShown,
  refusalLine,
  rowsCount,
  sampleOf,
  sublineOf,
  tabTotal,
} from "./rules";

// West of UTC, so an evening time is the next day in UTC and a date cut from the text would be wrong.
let savedTz: string | undefined;
beforeAll(() => {
  savedTz = process.env.TZ;
  process.env.TZ = "America/Chicago";
});
afterAll(() => {
  process.env.TZ = savedTz;
});

describe("sublineOf", () => {
  it.each([
    [
      "title and company joined",
      { kind: "person", jobTitle: "Architect", company: "Price & Shaw" },
      "Architect · Price & Shaw",
    ],
    ["blanks trimmed away", { kind: "person", jobTitle: "  ", company: " Lab " }, "Lab"],
    ["a business with neither says Business", { kind: "business", jobTitle: "", company: null }, "Business"],
    ["a person with neither says nothing", { kind: "person", jobTitle: null, company: "" }, ""],
    [
      "a business with a title shows the title",
      { kind: "business", jobTitle: "Claims", company: "" },
      "Claims",
    ],
  ])("%s", (_why, c, want) => {
    expect(sublineOf(c)).toBe(want);
  });
});

describe("detailFromRecord", () => {
  it("labels the first kept number Preferred and the rest by label or Other", () => {
    const d = detailFromRecord(
      contactRecord({
        numbers: [
          { label: "Phone", value: "  " },
          { label: "Phone", value: "+12395550142" },
          { label: " Work ", value: "+12395550143" },
          { label: "", value: "+12395550144" },
        ],
      }),
    );
    expect(d.numbers).toEqual([
      { label: "Preferred", value: "+12395550142" },
      { label: "Work", value: "+12395550143" },
      { label: "Other", value: "+12395550144" },
    ]);
  });

  it("lists the facts in order, blanks left out, the fax formatted and the note's breaks kept", () => {
    const d = detailFromRecord(
      contactRecord({
        email: "m@example.com",
        fax: "+12395550164",
        address: "  ",
        note: "Line one\nLine two",
        addedBy: "Olivia Owens",
        addedAt: "2025-03-02T03:30:00Z",
      }),
    );
    expect(d.facts).toEqual([
      { label: "Email", value: "m@example.com" },
      { label: "Fax", value: "(239) 555-0164" },
      { label: "Note", value: "Line one\nLine two", multiline: true },
      { label: "Added by", value: "Olivia Owens" },
      // 03:30 UTC is the evening before in Chicago.
      { label: "Added", value: "2025-03-01" },
    ]);
    expect(d.fax).toBe("+12395550164");
  });

  it.each([
    ["private", true, "Only you see this contact"],
    ["shared", false, "Shared with the company"],
  ])("says who sees a %s contact", (_why, privateToMe, want) => {
    expect(detailFromRecord(contactRecord({ privateToMe })).whoSees).toBe(want);
  });

  it("keeps only tags with words in them, and missing optional fields show nothing", () => {
    const d = detailFromRecord(contactRecord({ tags: ["patient", " "], fax: undefined, addedAt: undefined }));
    expect(d.tags).toEqual(["patient"]);
    expect(d.facts).toEqual([]);
    expect(d.fax).toBeNull();
  });
});

describe("detailFromRow and detailOf", () => {
  it("from a row: no subline, the preferred number, only the note, nobody named as seeing it", () => {
    const d = detailFromRow(
      contactRow({
        job_title: "Architect",
        company: "Price & Shaw",
        note: "Call after 5",
        tags: ["patient"],
      }),
    );
    expect(d).toMatchObject({
      subline: "",
      numbers: [{ label: "Preferred", value: "+12395550142" }],
      facts: [{ label: "Note", value: "Call after 5", multiline: true }],
      whoSees: null,
      fromRecord: false,
    });
  });

  it("a row without a number shows none", () => {
    expect(detailFromRow(contactRow({ e164: null })).numbers).toEqual([]);
  });

  it.each([
    ["this contact's record is used", "c1", true],
    ["a record left over from another contact is not", "c9", false],
  ])("%s", (_why, recordId, fromRecord) => {
    expect(detailOf(contactRow({ id: "c1" }), contactRecord({ id: recordId })).fromRecord).toBe(fromRecord);
  });
});

describe("activityLabel", () => {
  it.each([
    ["in", "Inbound"],
    ["forwarded", "Forwarded"],
    ["out", "Outbound"],
    ["other", "—"],
    [null, "—"],
  ])("%s → %s", (direction, want) => {
    expect(activityLabel(direction)).toBe(want);
  });
});

describe("contactSearch", () => {
  const row = contactRow({
    name: "Daniel Price",
    company: "Price & Shaw",
    job_title: "Architect",
    note: "Gate code 4471",
    tags: ["key account"],
  });
  const finds = (q: string) => matchesQuery(searchText(contactSearch(row)), q);
  it.each([
    ["the name", "daniel"],
    ["the job title and company together", "architect shaw"],
    ["the number as typed in E.164", "+12395550142"],
    ["the number as shown", "(239) 555-0142"],
    ["the bare digits", "2395550142"],
    ["the note", "4471"],
    ["a tag", "key account"],
  ])("finds a row by %s", (_why, q) => {
    expect(finds(q)).toBe(true);
  });

  it("needs every word, and a word never spans two fields", () => {
    expect(finds("daniel plumber")).toBe(false);
    expect(finds("pricearchitect")).toBe(false);
  });

  it("a row without a number is not found by the word Unknown", () => {
    const bare = contactRow({ e164: null, digits: "" });
    expect(matchesQuery(searchText(contactSearch(bare)), "unknown")).toBe(false);
  });
});

describe("inTab", () => {
  it.each([
    ["a company row in the company tab", false, "company", true],
    ["a company row not in mine", false, "mine", false],
    ["my row in mine", true, "mine", true],
    ["my row not in the company tab", true, "company", false],
    ["an older service's row in the company tab", undefined, "company", true],
    ["an older service's row in mine too", undefined, "mine", true],
  ] as const)("%s", (_why, mine, scope, want) => {
    expect(inTab({ mine }, scope)).toBe(want);
  });
});

describe("sorting", () => {
  const rows: ContactRow[] = [
    contactRow({ id: "a", name: "bob", company: "Zeta", created_at: "2025-01-02T00:00:00Z" }),
    contactRow({
      id: "b",
      name: "Alice",
      company: null,
      created_at: undefined,
      updated_at: "2025-01-03T00:00:00Z",
    }),
    contactRow({ id: "c", name: "carl", company: "alpha", created_at: "not a time", updated_at: "nor this" }),
  ];
  const order = (key: keyof typeof CONTACT_SORT, dir: "asc" | "desc") =>
    sortRows(rows, CONTACT_SORT[key], dir).map((r) => r.id);

  it.each([
    ["names ignore case", "name", "asc", ["b", "a", "c"]],
    ["an empty company sorts last going up", "company", "asc", ["c", "a", "b"]],
    ["and last going down", "company", "desc", ["a", "c", "b"]],
    ["date added falls back to the change time; unreadable is the oldest", "added", "asc", ["c", "a", "b"]],
  ] as const)("%s", (_why, key, dir, want) => {
    expect(order(key, dir)).toEqual(want);
  });
});

describe("countWords", () => {
  const base = { compact: false, searching: false, matching: 0, inTab: 12, tabTotal: null as number | null };
  it.each([
    ["hidden at the compact tier", { compact: true }, false],
    ["while searching, how many match", { searching: true, matching: 3 }, "3 matching"],
    ["with totals, the rows shown of the tab's size", { tabTotal: 540 }, "Showing 12 of 540"],
    ["without totals, the list's own count", {}, "12 contacts"],
  ])("%s", (_why, over, want) => {
    expect(countWords({ ...base, ...over })).toBe(want);
  });
});

describe("tabTotal", () => {
  it.each([
    ["company is the shared size", { totals: { shared: 540, mine: 2 } }, "company", 540],
    ["mine is my size", { totals: { shared: 540, mine: 2 } }, "mine", 2],
    ["no totals: unknown, not zero", {}, "mine", null],
  ] as const)("%s", (_why, res, scope, want) => {
    expect(tabTotal(res, scope)).toBe(want);
  });
});

describe("noteColumnShown", () => {
  it.each([
    [1179, false, false],
    [1180, false, true],
    [1439, true, false],
    [1440, true, true],
  ])("at %i px, beside %s: %s", (width, beside, want) => {
    expect(noteColumnShown(width, beside)).toBe(want);
  });
});

describe("dates", () => {
  it.each([
    ["a time becomes its local calendar date", "2025-03-02T03:30:00Z", "2025-03-01"],
    ["a plain date stays as it is", "2025-03-02", "2025-03-02"],
    ["an unreadable text that begins with a date keeps the date", "2025-03-02 sometime", "2025-03-02"],
    ["anything else is blank", "yesterday", ""],
    ["none is blank", null, ""],
  ])("%s", (_why, iso, want) => {
    expect(localDate(iso)).toBe(want);
  });

  it("Date added falls back to how long since the contact changed", () => {
    const now = Date.parse("2025-03-10T12:00:00Z");
    expect(dateAdded({ created_at: undefined, updated_at: "2025-03-10T10:00:00Z" }, now)).toBe("2 hours ago");
    expect(dateAdded({ created_at: "2025-03-02T03:30:00Z", updated_at: "x" }, now)).toBe("2025-03-01");
  });
});

describe("bulk delete", () => {
  it.each([
    ["all went: the status line", 2, 2, [], { ok: "Deleted 2 contacts.", err: null }],
    ["one went", 1, 1, [], { ok: "Deleted 1 contact.", err: null }],
    [
      "a refusal: the error line names who and why",
      3,
      2,
      ["Ann Lee: Only an administrator can archive this contact."],
      {
        ok: null,
        err: "1 of 3 could not be deleted. Ann Lee: Only an administrator can archive this contact.",
      },
    ],
    [
      "refusals joined by single spaces",
      2,
      0,
      ["A: no.", "B: no."],
      { ok: null, err: "2 of 2 could not be deleted. A: no. B: no." },
    ],
  ])("%s", (_why, total, deleted, refusals, want) => {
    expect(bulkDeleteOutcome(total, deleted, refusals)).toEqual(want);
  });

  it.each([
    ["a known name", "Ann Lee", "Ann Lee: No."],
    ["a contact no longer in the rows", undefined, "A contact: No."],
  ])("refusalLine: %s", (_why, name, want) => {
    expect(refusalLine(name, "No.")).toBe(want);
  });
});

describe("exportFileName", () => {
  it.each([
    ["the business's id", "harbor-dental", "contacts-harbor-dental.csv"],
    ["an id that would pick a folder is made safe", "../x/y", "contacts-.._x_y.csv"],
  ])("%s", (_why, id, want) => {
    expect(exportFileName(id)).toBe(want);
  });
});

describe("import options", () => {
  it("sends one choice per column, a missing or unknown one as Do not import", () => {
    expect(importOptions(["A", "B", "C"], ["phone", "bogus"], ["vip"], true)).toEqual({
      mapping: ["phone", "skip", "skip"],
      tags: ["vip"],
      privateToMe: true,
      kind: "auto",
    });
  });

  it.each([
    ["the service's suggestions", { suggested: ["phone" as const] }, ["phone"]],
    ["none sent: an empty mapping", { suggested: undefined as never }, []],
  ])("the first mapping is %s", (_why, a, want) => {
    expect(firstMapping(a)).toEqual(want);
  });

  it("shows Do not import for a column past the mapping", () => {
    expect(fieldAt(["phone"], 3)).toBe("skip");
  });

  it.each([
    ["non-empty values joined", 1, "(239) 555-0170, (239) 555-0171"],
    ["only blanks: a dash", 2, "VIP"],
    ["a column beyond the sample: a dash", 7, "—"],
  ])("sampleOf: %s", (_why, col, want) => {
    expect(sampleOf(analysis().sample, col)).toBe(want);
  });

  it("counts the figures, a missing created count as 0", () => {
    const a = analysis({
      createdN: undefined as never,
      skips: [{ row: 2, name: "A", number: "1", existing: "B" }],
      rejects: [],
    });
    expect(importFigures(a)).toEqual({ created: 0, skipped: 1, rejected: 0 });
  });
});

describe("rowsCount", () => {
  it.each([
    ["one row", 1, 1, false, "1 row"],
    ["many rows", 7, 7, false, "7 rows"],
    ["while searching, how many of all", 2, 7, true, "2 of 7 rows"],
  ])("%s", (_why, shown, total, searching, want) => {
    expect(rowsCount(shown, total, searching)).toBe(want);
  });
});

describe("importDoneSentence", () => {
  it.each([
    [
      "skips only",
      { skipped: 3, rejected: 0 },
      "3 already existed and were left exactly as they were. Nothing was merged into an existing contact.",
    ],
    [
      "both",
      { skipped: 1, rejected: 2 },
      "1 already existed and were left exactly as they were. 2 could not be read and were not imported. Nothing was merged into an existing contact.",
    ],
    ["neither", { skipped: 0, rejected: 0 }, "Nothing was merged into an existing contact."],
  ])("%s", (_why, r, want) => {
    expect(importDoneSentence(r)).toBe(want);
  });
});

describe("decodeImportFile", () => {
  const bytes = (...b: number[]) => new Uint8Array(b);
  it.each([
    ["UTF-8", bytes(0x4a, 0x6f, 0x73, 0xc3, 0xa9), "José"],
    ["UTF-8 with its byte-order mark dropped", bytes(0xef, 0xbb, 0xbf, 0x4e, 0x61, 0x6d, 0x65), "Name"],
    ["Windows-1252 when the bytes are not UTF-8", bytes(0x4a, 0x6f, 0x73, 0xe9), "José"],
  ])("%s", (_why, b, want) => {
    expect(decodeImportFile(b)).toBe(want);
  });
});

describe("isCsvFile", () => {
  it.each([
    ["by its name", { name: "Book1.CSV", type: "" }, true],
    ["by its type", { name: "export", type: "text/csv" }, true],
    ["a spreadsheet", { name: "Book1.xlsx", type: "application/vnd.ms-excel" }, false],
  ])("%s", (_why, f, want) => {
    expect(isCsvFile(f)).toBe(want);
  });
});
