import type { TenantCtx } from "../context.js";
import { readJsonObject } from "../http/body.js";
import { badRequest, forbidden } from "../http/errors.js";
import { bytes } from "../http/reply.js";
import type { Routes } from "../http/routes.js";
import { choice, list, text } from "../http/validate.js";
import { contactName, visibleContacts } from "../model/contacts.js";
import { tail10, toE164 } from "../model/numbers.js";
import { iso, newId } from "../state/store.js";
import type { Contact } from "../state/types.js";
import type {
  ImportAnalysis,
  ImportField,
  ImportResult,
  ImportTagsResponse,
} from "../../../src/api/shapes/contacts.js";

export const IMPORT_MAX_ROWS = 5000;
/** A 5 000-row file with long notes is several megabytes of JSON. */
const IMPORT_BODY_LIMIT = 8_000_000;
const SAMPLE_ROWS = 5;

export const IMPORT_FIELDS = [
  "skip",
  "first_name",
  "last_name",
  "display_name",
  "company",
  "job_title",
  "phone",
  "phone2",
  "email",
  "fax",
  "address",
  "note",
] as const satisfies readonly ImportField[];
type Field = (typeof IMPORT_FIELDS)[number];

/** RFC 4180 CSV: quoted fields with doubled quotes, commas and line breaks inside quotes, CRLF or
 * LF line ends, a byte-order mark at the start. Blank lines are dropped. */
export function parseCsv(textIn: string): string[][] {
  const src = textIn.replace(/^\uFEFF/, "");
  const rows: string[][] = [];
  let row: string[] = [];
  let cell = "";
  let quoted = false;
  let i = 0;
  const endRow = () => {
    row.push(cell);
    if (row.some((x) => x.trim() !== "")) rows.push(row);
    row = [];
    cell = "";
  };
  while (i < src.length) {
    const ch = src[i];
    if (quoted) {
      if (ch === '"' && src[i + 1] === '"') {
        cell += '"';
        i += 2;
        continue;
      }
      if (ch === '"') quoted = false;
      else cell += ch;
      i += 1;
      continue;
    }
    if (ch === '"' && cell === "") quoted = true;
    else if (ch === ",") {
      row.push(cell);
      cell = "";
    } else if (ch === "\n" || ch === "\r") {
      endRow();
      if (ch === "\r" && src[i + 1] === "\n") i += 1;
    } else cell += ch;
    i += 1;
  }
  if (quoted) throw badRequest("The file has a quoted field that never ends, so it can't be read as CSV.");
  if (cell !== "" || row.length > 0) endRow();
  return rows;
}

/** What a column heading most likely holds. */
export function suggest(headings: string[]): Field[] {
  let phones = 0;
  return headings.map((raw) => {
    const h = raw
      .toLowerCase()
      .replace(/[^a-z0-9]+/g, " ")
      .trim();
    if (/^(first|given|forename)( name)?$/.test(h)) return "first_name";
    if (/^(last|family|sur)( ?name)?$/.test(h)) return "last_name";
    if (/^(name|full name|display name|contact|contact name)$/.test(h)) return "display_name";
    if (/(company|organi[sz]ation|business|employer)/.test(h)) return "company";
    if (/(job|title|position|role)/.test(h)) return "job_title";
    if (/fax/.test(h)) return "fax";
    if (/(phone|mobile|cell|tel|number)/.test(h))
      return (phones += 1) === 1 ? "phone" : phones === 2 ? "phone2" : "skip";
    if (/e ?mail/.test(h)) return "email";
    if (/(address|street|city)/.test(h)) return "address";
    if (/(note|comment|memo)/.test(h)) return "note";
    return "skip";
  });
}

interface Options {
  mapping: Field[];
  tags: string[];
  privateToMe: boolean;
}

function readOptions(body: Record<string, unknown>, columns: number): Options | null {
  const raw = body.options;
  if (raw === undefined || raw === null) return null;
  if (typeof raw !== "object" || Array.isArray(raw))
    throw badRequest("The import options must be an object.");
  const o = raw as Record<string, unknown>;
  const mapping = list(o, "mapping", "The column choices", { max: 200 }).map((f) => {
    if (typeof f !== "string" || !(IMPORT_FIELDS as readonly string[]).includes(f)) {
      throw badRequest(`Each column becomes one of: ${IMPORT_FIELDS.join(", ")}.`, { field: "mapping" });
    }
    return f as Field;
  });
  if (mapping.length !== columns) {
    throw badRequest(`The file has ${columns} columns, so the choices need ${columns} entries.`, {
      field: "mapping",
    });
  }
  const tags = list(o, "tags", "The tags", { optional: true, max: 20 }).map((t) => {
    if (typeof t !== "string" || !t.trim() || t.length > 40)
      throw badRequest("Each tag must be text of at most 40 characters.");
    return t.trim();
  });
  if (o.privateToMe !== undefined && typeof o.privateToMe !== "boolean") {
    throw badRequest("Company contacts or only me must be true or false.", { field: "privateToMe" });
  }
  if (o.kind !== undefined && o.kind !== "auto")
    throw badRequest("The kind of contacts must be auto.", { field: "kind" });
  return { mapping, tags, privateToMe: o.privateToMe === true };
}

interface Draft {
  row: number;
  contact: Omit<
    Contact,
    "id" | "privateToUserId" | "addedByUserId" | "addedByName" | "createdAt" | "updatedAt" | "archived"
  >;
}

/** Reads every row against the mapping: what would be created, skipped and refused. */
function analyse(c: TenantCtx, rows: string[][], mapping: Field[]) {
  const created: Draft[] = [];
  const skips: { row: number; name: string; number: string; existing: string }[] = [];
  const rejects: { row: number; name: string; number: string; why: string }[] = [];
  const held = new Map<string, string>();
  for (const x of c.biz.contacts) {
    if (x.archived) continue;
    const seen = x.privateToUserId === null || x.privateToUserId === c.user.id;
    for (const n of x.numbers)
      held.set(tail10(n.value), seen ? contactName(x) : "somebody's private contact");
  }
  const inFile = new Map<string, number>();
  rows.slice(1).forEach((cells, i) => {
    const row = i + 2;
    const get = (f: Field) =>
      mapping
        .map((m, col) => (m === f ? (cells[col] ?? "").trim() : ""))
        .filter(Boolean)
        .join(" ")
        .slice(0, f === "note" || f === "address" ? 2000 : 160);
    const first = get("first_name");
    const last = get("last_name");
    const display = get("display_name");
    const company = get("company");
    const name = [first, last].filter(Boolean).join(" ") || display || company;
    const typed = [get("phone"), get("phone2")].filter(Boolean);
    const numbers = typed.map((t) => toE164(t)).filter((n): n is string => !!n);
    const shown = typed[0] ?? "";
    if (!name) return void rejects.push({ row, name: "", number: shown, why: "It has no name." });
    if (numbers.length === 0) {
      return void rejects.push({
        row,
        name,
        number: shown,
        why: typed.length ? "Its phone number can't be read." : "It has no phone number.",
      });
    }
    const clash = numbers.map((n) => held.get(tail10(n))).find(Boolean);
    if (clash) return void skips.push({ row, name, number: numbers[0], existing: clash });
    const earlier = numbers.map((n) => inFile.get(tail10(n))).find((r) => r !== undefined);
    if (earlier !== undefined) {
      return void rejects.push({
        row,
        name,
        number: numbers[0],
        why: `It has the same number as row ${earlier}.`,
      });
    }
    const email = get("email");
    const faxTyped = get("fax");
    for (const n of numbers) inFile.set(tail10(n), row);
    const business = !first && !last && !display && !!company;
    created.push({
      row,
      contact: {
        kind: business ? "business" : "person",
        firstName: business ? "" : first || (last ? "" : display),
        lastName: business ? "" : last,
        displayName: business ? company : "",
        company: business ? "" : company,
        jobTitle: get("job_title"),
        email: /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(email) ? email : "",
        fax: (faxTyped && toE164(faxTyped)) || "",
        address: get("address"),
        note: get("note"),
        tags: [],
        numbers: [...new Set(numbers)].map((value, k) => ({ label: k === 0 ? "Phone" : "Other", value })),
      },
    });
  });
  return { created, skips, rejects };
}

/** A cell as CSV writes it; a cell a spreadsheet would run as a formula is written as plain text. */
function csvCell(value: string): string {
  const number = /^[+-][\d\s().-]*$/.test(value);
  const safe = /^[=+\-@\t\r]/.test(value) && !number ? `'${value}` : value;
  return /[",\r\n]/.test(safe) ? `"${safe.replace(/"/g, '""')}"` : safe;
}

export function registerContactFiles(r: Routes): void {
  r.tenant.get("/contacts/import", (c) => {
    c.require("contacts.edit");
    const tags = new Map<string, string>();
    for (const x of visibleContacts(c.biz, c.user.id)) for (const t of x.tags) tags.set(t.toLowerCase(), t);
    return { tags: [...tags.values()].sort((a, b) => a.localeCompare(b)) } satisfies ImportTagsResponse;
  });

  r.tenant.post("/contacts/import", async (c) => {
    c.require("contacts.view", "contacts.edit");
    if (!c.can("contacts.edit")) throw forbidden("Importing contacts needs permission to change contacts.");
    const body = await readJsonObject(c.req, IMPORT_BODY_LIMIT);
    const step = choice(body, "step", "The step", ["analyse", "run"] as const);
    const file = text(body, "text", "The file", { trim: false, max: IMPORT_BODY_LIMIT });
    const rows = parseCsv(file);
    if (rows.length === 0) throw badRequest("That file is empty.");
    if (rows.length - 1 > IMPORT_MAX_ROWS) {
      throw badRequest(
        `That file has ${(rows.length - 1).toLocaleString("en-US")} rows. An import takes up to 5,000.`,
      );
    }
    const columns = rows[0].map((h, i) => h.trim() || `Column ${i + 1}`);
    if (columns.length > 200)
      throw badRequest("That file has more than 200 columns, so it is not a contact list.");
    const options = readOptions(body, columns.length);
    if (step === "run" && !options)
      throw badRequest("Run the import with the options the analysis showed.", { field: "options" });
    const suggested = suggest(columns);
    const mapping = options?.mapping ?? suggested;
    const { created, skips, rejects } = analyse(c, rows, mapping);
    if (step === "analyse") {
      return {
        rowCount: rows.length - 1,
        columns,
        suggested,
        sample: rows.slice(1, 1 + SAMPLE_ROWS).map((r) => columns.map((_, i) => (r[i] ?? "").slice(0, 200))),
        createdN: created.length,
        skips,
        rejects,
      } satisfies ImportAnalysis;
    }
    const filename = text(body, "filename", "The file name", { optional: true, max: 200 }) ?? "import.csv";
    const now = iso(c.now);
    for (const d of created) {
      c.biz.contacts.push({
        ...d.contact,
        tags: [...options!.tags],
        note: d.contact.note,
        id: newId(c.app.state, "ct"),
        privateToUserId: options!.privateToMe ? c.user.id : null,
        addedByUserId: c.user.id,
        addedByName: `${c.user.name} (import of ${filename.slice(0, 80)})`,
        createdAt: now,
        updatedAt: now,
        archived: false,
      });
    }
    return {
      created: created.length,
      skipped: skips.length,
      rejected: rejects.length,
    } satisfies ImportResult;
  });

  r.tenant.get("/contacts/export", (c) => {
    c.require("contacts.view", "contacts.edit");
    const head = [
      "First name",
      "Last name",
      "Display name",
      "Company",
      "Job title",
      "Phone",
      "Phone 2",
      "Email",
      "Fax",
      "Address",
      "Note",
      "Tags",
      "Only me",
    ];
    const lines = [head.join(",")];
    const sorted = visibleContacts(c.biz, c.user.id).sort((a, b) =>
      contactName(a).localeCompare(contactName(b)),
    );
    for (const x of sorted) {
      lines.push(
        [
          x.firstName,
          x.lastName,
          x.kind === "business" ? contactName(x) : x.displayName,
          x.company,
          x.jobTitle,
          x.numbers[0]?.value ?? "",
          x.numbers[1]?.value ?? "",
          x.email,
          x.fax,
          x.address,
          x.note,
          x.tags.join("; "),
          x.privateToUserId ? "yes" : "",
        ]
          .map(csvCell)
          .join(","),
      );
    }
    return bytes(Buffer.from(`\uFEFF${lines.join("\r\n")}\r\n`, "utf8"), "text/csv; charset=utf-8", {
      "Content-Disposition": `attachment; filename="contacts-${c.tenant.id}.csv"`,
    });
  });
}
