import { describe, expect, it } from "vitest";
import type { ContactRecord } from "../../api/contacts";
import {
  addTag,
  blankDraft,
  canSave,
  displayNameOf,
  draftFromRecord,
  fallbackDraft,
  fallbackSentence,
  labelChoices,
  labelFor,
  mergeTyped,
  saveBody,
  sharingChoosable,
  type ContactDraft,
} from "./rules";

const record = (over: Partial<ContactRecord> = {}): ContactRecord => ({
  id: "c1",
  kind: "person",
  name: "Dana Reyes",
  firstName: "Dana",
  lastName: "Reyes",
  company: "Gulf Dental",
  jobTitle: "Office manager",
  email: "dana@example.com",
  note: "Prefers mornings",
  numbers: [{ label: "Phone", value: "+12395550142" }],
  privateToMe: false,
  editable: true,
  canShare: true,
  ...over,
});

const draft = (over: Partial<ContactDraft> = {}): ContactDraft => ({ ...blankDraft(), ...over });

describe("blankDraft", () => {
  it("is a shared person with one Mobile row holding the formatted initial number", () => {
    const d = blankDraft("+12395550142");
    expect(d).toMatchObject({ kind: "person", shared: true, tags: [], firstName: "" });
    expect(d.numbers).toEqual([{ label: "Mobile", value: "(239) 555-0142" }]);
  });
  it("keeps an empty first row without a number (never the word Unknown)", () => {
    expect(blankDraft().numbers).toEqual([{ label: "Mobile", value: "" }]);
  });
});

describe("labelFor", () => {
  it.each([
    ["first row, Phone (the service's word for preferred)", "Phone", 0, "Mobile"],
    ["first row, Preferred", "Preferred", 0, "Mobile"],
    ["first row, empty", "", 0, "Mobile"],
    ["first row, one of the five kept", "Work", 0, "Work"],
    ["a later empty label", "", 2, "Other"],
    ["a later label of its own kept", "Fax line", 1, "Fax line"],
    ["a known label in another case is the known label", "home", 1, "Home"],
    ["a later Phone is a label of its own", "Phone", 1, "Phone"],
  ])("%s", (_why, label, index, out) => {
    expect(labelFor(label, index)).toBe(out);
  });
});

describe("draftFromRecord", () => {
  it("copies every field and takes sharing and editing from the record", () => {
    const loaded = draftFromRecord(
      record({ privateToMe: true, canShare: false, editable: false, fax: "2395550100", tags: ["vip"] }),
    );
    expect(loaded.canShare).toBe(false);
    expect(loaded.editable).toBe(false);
    expect(loaded.draft).toMatchObject({
      firstName: "Dana",
      lastName: "Reyes",
      company: "Gulf Dental",
      jobTitle: "Office manager",
      email: "dana@example.com",
      fax: "2395550100",
      address: "",
      note: "Prefers mornings",
      tags: ["vip"],
      shared: false,
      numbers: [{ label: "Mobile", value: "+12395550142" }],
    });
  });
  it("gives a person saved with only a name that name as first name, so Save stays possible", () => {
    const { draft: d } = draftFromRecord(record({ firstName: "", lastName: "", name: "Old Timer" }));
    expect(d.firstName).toBe("Old Timer");
    expect(d.lastName).toBe("");
    expect(canSave(d)).toBe(true);
  });
  it("puts a business's name in the business name", () => {
    const { draft: d } = draftFromRecord(
      record({ kind: "business", name: "Acme Labs", firstName: "", lastName: "" }),
    );
    expect(d.kind).toBe("business");
    expect(d.businessName).toBe("Acme Labs");
    expect(d.firstName).toBe("");
  });
  it("relabels numbers and gives a record with none one empty Mobile row", () => {
    const { draft: d } = draftFromRecord(
      record({
        numbers: [
          { label: "Preferred", value: "1" },
          { label: "Fax line", value: "2" },
          { label: "", value: "3" },
        ],
      }),
    );
    expect(d.numbers.map((n) => n.label)).toEqual(["Mobile", "Fax line", "Other"]);
    expect(draftFromRecord(record({ numbers: [] })).draft.numbers).toEqual([{ label: "Mobile", value: "" }]);
  });
});

describe("fallback when the record cannot be read", () => {
  it("offers the row's name, formatted number and note", () => {
    const d = fallbackDraft({ id: "c1", name: "Dana Reyes", e164: "+12395550142", note: "VIP" });
    expect(d).toMatchObject({
      firstName: "Dana Reyes",
      note: "VIP",
      numbers: [{ label: "Mobile", value: "(239) 555-0142" }],
    });
  });
  it.each([
    [
      "the service's sentence first",
      "The contact is busy.",
      "The contact is busy. Only the name, number and note are shown. Try again to read the whole contact; what you type meanwhile is kept.",
    ],
    [
      "no sentence",
      null,
      "Only the name, number and note could be loaded. Try again to read the whole contact; what you type meanwhile is kept.",
    ],
  ])("%s", (_why, failure, out) => {
    expect(fallbackSentence(failure)).toBe(out);
  });
  it("lays what was typed over the whole record once it is read, and keeps the rest of the record", () => {
    const full = draftFromRecord(
      record({
        numbers: [
          { label: "Phone", value: "+12395550142" },
          { label: "Work", value: "+12395550100" },
        ],
        tags: ["vip"],
      }),
    ).draft;
    const shown = fallbackDraft({
      id: "c1",
      name: "Dana Reyes",
      e164: "+12395550142",
      note: "Prefers mornings",
    });
    const typed: ContactDraft = {
      ...shown,
      note: "Call after 3",
      tags: ["new"],
      numbers: [shown.numbers[0], { label: "Other", value: "2395550199" }],
    };
    const merged = mergeTyped(full, shown, typed);
    expect(merged.note).toBe("Call after 3");
    expect(merged.email).toBe("dana@example.com");
    expect(merged.firstName).toBe("Dana");
    expect(merged.tags).toEqual(["vip", "new"]);
    expect(merged.numbers).toEqual([
      { label: "Mobile", value: "+12395550142" },
      { label: "Work", value: "+12395550100" },
      { label: "Other", value: "2395550199" },
    ]);
  });
  it("takes a changed first number and a changed name", () => {
    const full = draftFromRecord(record()).draft;
    const shown = fallbackDraft({ id: "c1", name: "Dana Reyes", e164: "+12395550142" });
    const typed = { ...shown, firstName: "Dana R.", numbers: [{ label: "Mobile", value: "(239) 555-0111" }] };
    const merged = mergeTyped(full, shown, typed);
    expect(merged.firstName).toBe("Dana R.");
    expect(merged.lastName).toBe("Reyes");
    expect(merged.numbers).toEqual([{ label: "Mobile", value: "(239) 555-0111" }]);
  });
});

describe("displayNameOf and canSave", () => {
  it.each([
    ["a person's names joined", draft({ firstName: " Dana ", lastName: " Reyes " }), "Dana Reyes"],
    ["a person with a last name only", draft({ lastName: "Reyes" }), "Reyes"],
    [
      "a business's own name, not the person fields",
      draft({ kind: "business", businessName: " Acme ", firstName: "X" }),
      "Acme",
    ],
  ])("%s", (_why, d, out) => {
    expect(displayNameOf(d)).toBe(out);
  });

  const withNumber = (value: string, over: Partial<ContactDraft> = {}) =>
    draft({ firstName: "Dana", numbers: [{ label: "Mobile", value }], ...over });
  it.each([
    ["ten digits with separators", withNumber("(239) 555-0142"), true],
    ["seven digits only", withNumber("555-0142"), false],
    ["no name", withNumber("2395550142", { firstName: "  " }), false],
    [
      "a later row with enough digits",
      draft({
        firstName: "Dana",
        numbers: [
          { label: "Mobile", value: "204" },
          { label: "Work", value: "+1 239 555 0142" },
        ],
      }),
      true,
    ],
    ["a business without its name", withNumber("2395550142", { kind: "business", firstName: "Dana" }), false],
  ])("canSave: %s", (_why, d, out) => {
    expect(canSave(d)).toBe(out);
  });
});

describe("addTag", () => {
  it.each([
    ["appends a trimmed tag", ["vip"], "  billing ", ["vip", "billing"]],
    ["ignores a tag that differs only in case", ["VIP"], "vip", ["VIP"]],
    ["ignores blanks", ["vip"], "   ", ["vip"]],
    ["cuts a long tag to 40 characters", [], "x".repeat(60), ["x".repeat(40)]],
  ])("%s", (_why, tags, typed, out) => {
    expect(addTag(tags, typed)).toEqual(out);
  });
});

describe("labelChoices", () => {
  it("offers a label of its own first", () => {
    expect(labelChoices("Fax line")).toEqual(["Fax line", "Mobile", "Work", "Home", "Main", "Other"]);
  });
  it("offers the five alone otherwise", () => {
    expect(labelChoices("Work")).toEqual(["Mobile", "Work", "Home", "Main", "Other"]);
    expect(labelChoices("")).toEqual(["Mobile", "Work", "Home", "Main", "Other"]);
  });
});

describe("sharingChoosable", () => {
  const grants =
    (...held: string[]) =>
    (g: string) =>
      held.includes(g);
  it.each([
    ["new contact, contacts.view", true, false, grants("contacts.view"), true],
    ["new contact, contacts.edit", true, false, grants("contacts.edit"), true],
    ["new contact, no grant", true, true, grants(), false],
    ["existing contact follows the record", false, true, grants(), true],
    ["existing contact the record does not let you share", false, false, grants("contacts.edit"), false],
  ])("%s", (_why, isNew, recordCan, can, out) => {
    expect(sharingChoosable(isNew, recordCan, can)).toBe(out);
  });
});

describe("saveBody", () => {
  it("sends a person trimmed, with the older service's name and number", () => {
    const body = saveBody(
      draft({
        firstName: " Dana ",
        lastName: " Reyes ",
        company: " Gulf ",
        email: " d@x.com ",
        numbers: [
          { label: "Mobile", value: " (239) 555-0142 " },
          { label: "", value: "  " },
          { label: " ", value: "2395550100" },
        ],
        tags: ["vip"],
        shared: false,
      }),
      "c1",
      true,
    );
    expect(body).toEqual({
      id: "c1",
      kind: "person",
      firstName: "Dana",
      lastName: "Reyes",
      displayName: "",
      company: "Gulf",
      jobTitle: "",
      email: "d@x.com",
      fax: "",
      address: "",
      note: "",
      tags: ["vip"],
      numbers: [
        { label: "Mobile", value: "(239) 555-0142" },
        { label: "Other", value: "2395550100" },
      ],
      name: "Dana Reyes",
      number: "(239) 555-0142",
      privateToMe: true,
      private: true,
    });
  });
  it("sends a business with empty person names and its name in displayName and name", () => {
    const body = saveBody(
      draft({ kind: "business", businessName: " Acme Labs ", firstName: "Left", lastName: "Over" }),
      null,
      false,
    );
    expect(body).toMatchObject({
      id: null,
      firstName: "",
      lastName: "",
      displayName: "Acme Labs",
      name: "Acme Labs",
    });
  });
  it("leaves privacy out when the person may not choose it", () => {
    const body = saveBody(draft({ firstName: "Dana", shared: false }), null, false);
    expect(body).not.toHaveProperty("privateToMe");
    expect(body).not.toHaveProperty("private");
    expect(body.number).toBe("");
  });
});
