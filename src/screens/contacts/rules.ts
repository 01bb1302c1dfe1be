// The Contacts area's named rules, free of React: what a contact's card shows, what a row is
// searched and sorted by, which tab keeps which row, and every sentence of the import and the bulk
// delete.
import type {
  ContactRecord,
  ContactRow,
  ContactScope,
  ContactsResponse,
  ImportAnalysis,
  ImportField,
  ImportOptions,
  ImportReject,
  ImportResult,
  ImportSkip,
} from "../../api/contacts";
import { downloadName } from "../../ui/files";
import { ago, phone } from "../../ui/format";
import type { CsvColumn } from "../../ui/list/parts";
import type { Cell } from "../../ui/list/rules";

// ── Tabs ───────────────────────────────────────────────────────────────────────────────────────

export interface ScopeTab {
  scope: ContactScope;
  label: string;
  /** The line at the head of the table. */
  line: string;
  /** The empty tab's title. */
  empty: string;
}

export const SCOPE_TABS: readonly ScopeTab[] = [
  {
    scope: "company",
    label: "Company contacts",
    line: "Shared with everyone here",
    empty: "No contacts yet",
  },
  { scope: "mine", label: "My contacts", line: "Visible only to you", empty: "Nothing here but yours" },
];

export const SCOPES: readonly ContactScope[] = SCOPE_TABS.map((t) => t.scope);

export const tabOf = (scope: ContactScope): ScopeTab => SCOPE_TABS.find((t) => t.scope === scope)!;

/** Whether a row belongs in a tab. An older service sends no `mine`, and such a row shows in both. */
export function inTab(row: Pick<ContactRow, "mine">, scope: ContactScope): boolean {
  if (row.mine === undefined || row.mine === null) return true;
  return scope === "mine" ? row.mine === true : row.mine === false;
}

export const tabRows = (rows: readonly ContactRow[], scope: ContactScope): ContactRow[] =>
  rows.filter((r) => inTab(r, scope));

/** The real size of a tab when the service sends it; none otherwise (unknown is not zero). */
export function tabTotal(res: Pick<ContactsResponse, "totals"> | null, scope: ContactScope): number | null {
  const n = scope === "mine" ? res?.totals?.mine : res?.totals?.shared;
  return typeof n === "number" && Number.isFinite(n) ? n : null;
}

/** "Add contact" and the card's "Edit"; an older service leaves adding to the right to edit. */
export const canAdd = (res: Pick<ContactsResponse, "can_add" | "can_edit">): boolean =>
  typeof res.can_add === "boolean" ? res.can_add : res.can_edit;

// ── Search, sort, count ────────────────────────────────────────────────────────────────────────

/** What the search box looks through for a row. */
export function contactSearch(row: ContactRow): Cell[] {
  return [
    row.name,
    row.company,
    row.job_title,
    row.e164,
    row.digits,
    row.e164 ? phone(row.e164) : null,
    row.note,
    ...(row.tags ?? []),
  ];
}

/** A time as milliseconds; an unreadable one as 0, so it sorts as the oldest rather than vanishing. */
function timeOrZero(iso: string | null | undefined): number {
  const t = iso ? Date.parse(iso) : NaN;
  return Number.isNaN(t) ? 0 : t;
}

export const CONTACT_SORT: Record<"name" | "company" | "added", (row: ContactRow) => Cell> = {
  name: (r) => (r.name ?? "").toLowerCase(),
  company: (r) => (r.company ?? "").toLowerCase(),
  added: (r) => timeOrZero(r.created_at || r.updated_at),
};

export const INITIAL_SORT = { key: "name", dir: "asc" } as const;

/**
 * The count beside the search box: hidden at the compact tier; "{n} matching" while searching; the
 * rows on screen against the tab's real size when the service sends it; else the list's own count.
 */
export function countWords(c: {
  compact: boolean;
  searching: boolean;
  matching: number;
  inTab: number;
  tabTotal: number | null;
}): string | false {
  if (c.compact) return false;
  if (c.searching) return `${c.matching} matching`;
  if (c.tabTotal !== null) return `Showing ${c.inTab} of ${c.tabTotal}`;
  return `${c.inTab} contacts`;
}

export const CAP = 500;
export const CAP_NOTE = "Showing the first 500 — search to reach the rest.";

/** The table's Note column needs room: more of it while a contact sits beside the table. */
export const noteColumnShown = (width: number, beside: boolean): boolean =>
  beside ? width >= 1440 : width >= 1180;

// ── Dates ──────────────────────────────────────────────────────────────────────────────────────

const PLAIN_DATE = /^\d{4}-\d{2}-\d{2}$/;
const DATE_START = /^\d{4}-\d{2}-\d{2}/;
const pad = (n: number) => String(n).padStart(2, "0");

/**
 * The local calendar date (YYYY-MM-DD) of a time, so a contact added in the evening west of UTC is
 * not shown as added the next day. A plain date is a calendar date already and stays as it is; text
 * that only begins with a date keeps that date; anything else is blank.
 */
export function localDate(iso: string | null | undefined): string {
  const s = (iso ?? "").trim();
  if (!s) return "";
  if (PLAIN_DATE.test(s)) return s;
  const t = Date.parse(s);
  if (Number.isNaN(t)) return DATE_START.test(s) ? s.slice(0, 10) : "";
  const d = new Date(t);
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

/** The table's "Date added": the day it was added, else how long since it last changed. */
export function dateAdded(row: Pick<ContactRow, "created_at" | "updated_at">, now = Date.now()): string {
  return localDate(row.created_at) || ago(row.updated_at, now);
}

// ── The card ───────────────────────────────────────────────────────────────────────────────────

/** The trimmed job title and company; "Business" for a business with neither. */
export function sublineOf(c: { kind: string; jobTitle?: string | null; company?: string | null }): string {
  const parts = [c.jobTitle, c.company].map((s) => (s ?? "").trim()).filter(Boolean);
  if (parts.length > 0) return parts.join(" · ");
  return c.kind === "business" ? "Business" : "";
}

export interface ShownNumber {
  label: string;
  value: string;
}

export interface Fact {
  label: string;
  value: string;
  /** Line breaks are kept. */
  multiline?: boolean;
}

/** What the card shows, from the whole record or, until it arrives, from the list's row. */
export interface ContactDetail {
  id: string;
  name: string;
  kind: string;
  subline: string;
  numbers: ShownNumber[];
  facts: Fact[];
  tags: string[];
  /** Who sees it; none from a row. */
  whoSees: string | null;
  /** The fax number, when the record has one. */
  fax: string | null;
  /** Whether this came from the whole record. */
  fromRecord: boolean;
  privateToMe: boolean | null;
}

const trimmed = (s: string | null | undefined): string => (typeof s === "string" ? s.trim() : "");

export function detailFromRow(row: ContactRow): ContactDetail {
  const note = row.note ?? "";
  return {
    id: row.id,
    name: row.name,
    kind: row.kind,
    subline: "",
    numbers: trimmed(row.e164) ? [{ label: "Preferred", value: row.e164!.trim() }] : [],
    facts: note.trim() ? [{ label: "Note", value: note, multiline: true }] : [],
    tags: (row.tags ?? []).filter((t) => trimmed(t)),
    whoSees: null,
    fax: null,
    fromRecord: false,
    privateToMe: null,
  };
}

export function detailFromRecord(rec: ContactRecord): ContactDetail {
  const numbers = (rec.numbers ?? [])
    .filter((n) => trimmed(n.value))
    .map((n, i) => ({
      label: i === 0 ? "Preferred" : trimmed(n.label) || "Other",
      value: n.value.trim(),
    }));
  const fax = trimmed(rec.fax);
  const facts: Fact[] = [
    { label: "Email", value: trimmed(rec.email) },
    { label: "Fax", value: fax ? phone(fax) : "" },
    { label: "Address", value: trimmed(rec.address) },
    { label: "Note", value: (rec.note ?? "").trim() ? rec.note : "", multiline: true },
    { label: "Added by", value: trimmed(rec.addedBy) },
    { label: "Added", value: localDate(rec.addedAt) },
  ].filter((f) => f.value);
  return {
    id: rec.id,
    name: rec.name,
    kind: rec.kind,
    subline: sublineOf(rec),
    numbers,
    facts,
    tags: (rec.tags ?? []).filter((t) => trimmed(t)),
    whoSees: rec.privateToMe ? "Only you see this contact" : "Shared with the company",
    fax: fax || null,
    fromRecord: true,
    privateToMe: rec.privateToMe,
  };
}

/** The record only when it is this very contact's: a late answer for the last one never shows. */
export const detailOf = (row: ContactRow, rec: ContactRecord | null): ContactDetail =>
  rec && rec.id === row.id ? detailFromRecord(rec) : detailFromRow(row);

/** The badge of one recent-activity row. */
export function activityLabel(direction: string | null | undefined): string {
  switch (direction) {
    case "in":
      return "Inbound";
    case "forwarded":
      return "Forwarded";
    case "out":
      return "Outbound";
    default:
      return "—";
  }
}

export const activityKind = (kind: string | null | undefined): string =>
  kind === "call" ? "Call" : "Message";

/** The visibility button's words: the opposite of where the contact is now. */
export const visibilityLabel = (privateToMe: boolean): string =>
  privateToMe ? "Move to company contacts" : "Make this mine alone";

export const archiveQuestion = (name: string): string =>
  `Archive ${name}? They leave your contacts and keep their name on every call and message already recorded.`;

// ── Bulk delete ────────────────────────────────────────────────────────────────────────────────

export const selectedNoun = (n: number): string => (n === 1 ? "contact selected" : "contacts selected");

/** One remembered refusal: the contact's name (or "A contact"), a colon and the service's sentence. */
export const refusalLine = (name: string | null | undefined, sentence: string): string =>
  `${trimmed(name) || "A contact"}: ${sentence}`;

/** What the bulk delete says: the refusals in the error line, or how many went in the status line. */
export function bulkDeleteOutcome(
  total: number,
  deleted: number,
  refusals: readonly string[],
): { ok: string | null; err: string | null } {
  const failed = total - deleted;
  if (failed > 0) {
    return { ok: null, err: `${failed} of ${total} could not be deleted. ${refusals.join(" ")}`.trim() };
  }
  return { ok: `Deleted ${deleted} ${deleted === 1 ? "contact" : "contacts"}.`, err: null };
}

// ── Export ─────────────────────────────────────────────────────────────────────────────────────

/** The export carries the business's id whatever tab is open, made safe like every saved name. */
export const exportFileName = (tenantId: string): string =>
  downloadName(`contacts-${tenantId}.csv`, "text/csv");

// ── Import ─────────────────────────────────────────────────────────────────────────────────────

export const IMPORT_FIELDS: readonly { value: ImportField; label: string }[] = [
  { value: "skip", label: "Do not import" },
  { value: "first_name", label: "First name" },
  { value: "last_name", label: "Last name" },
  { value: "display_name", label: "Display name" },
  { value: "company", label: "Company" },
  { value: "job_title", label: "Job title" },
  { value: "phone", label: "Phone · preferred" },
  { value: "phone2", label: "Phone · second" },
  { value: "email", label: "Email" },
  { value: "fax", label: "Fax" },
  { value: "address", label: "Address" },
  { value: "note", label: "Note" },
];

const FIELD_VALUES = new Set<string>(IMPORT_FIELDS.map((f) => f.value));

/** The choice shown for a column: a missing or unknown one is "Do not import". */
export const fieldAt = (mapping: readonly string[], col: number): ImportField =>
  FIELD_VALUES.has(mapping[col]) ? (mapping[col] as ImportField) : "skip";

/** The first analysis's suggestions, or nothing when the service sent none. */
export const firstMapping = (a: Pick<ImportAnalysis, "suggested">): ImportField[] =>
  Array.isArray(a.suggested) ? [...a.suggested] : [];

/**
 * The options sent with every analysis after the first and with the run: one choice per column (a
 * column without one is sent as shown, "Do not import"), the chosen tags, and who sees the contacts.
 */
export function importOptions(
  columns: readonly string[],
  mapping: readonly string[],
  tags: readonly string[],
  onlyMe: boolean,
): ImportOptions {
  return {
    mapping: columns.map((_, i) => fieldAt(mapping, i)),
    tags: [...tags],
    privateToMe: onlyMe,
    kind: "auto",
  };
}

/** A column's first rows: its non-empty sample values, or a dash. */
export function sampleOf(sample: readonly (readonly string[])[] | null | undefined, col: number): string {
  const values = (sample ?? []).map((r) => (r?.[col] ?? "").trim()).filter(Boolean);
  return values.length > 0 ? values.join(", ") : "—";
}

export function importFigures(a: Pick<ImportAnalysis, "createdN" | "skips" | "rejects">): {
  created: number;
  skipped: number;
  rejected: number;
} {
  return {
    created: Number.isFinite(a.createdN) ? a.createdN : 0,
    skipped: a.skips?.length ?? 0,
    rejected: a.rejects?.length ?? 0,
  };
}

const nContacts = (n: number) => `${n} ${n === 1 ? "contact" : "contacts"}`;

export const importButtonLabel = (createdN: number): string => `Import ${nContacts(createdN)}`;
export const importDoneTitle = (created: number): string => `${nContacts(created)} added`;
export const rowsSummary = (rowCount: number, columns: number): string =>
  `${rowCount} ${rowCount === 1 ? "row" : "rows"} · ${columns} ${columns === 1 ? "column" : "columns"}`;
/** The count beside an import table's search: "{n} row(s)", or "{shown} of {total} rows" while searching. */
export function rowsCount(shown: number, total: number, searching: boolean): string {
  const rows = (n: number) => (n === 1 ? "row" : "rows");
  return searching ? `${shown} of ${total} ${rows(total)}` : `${total} ${rows(total)}`;
}

export const rejectsHeading = (n: number): string =>
  `${n} ${n === 1 ? "row" : "rows"} that cannot be imported`;
export const skipsHeading = (n: number): string => `${n} already in your contacts`;

/** The closing sentence of an import that ran. */
export function importDoneSentence(r: Pick<ImportResult, "skipped" | "rejected">): string {
  const parts: string[] = [];
  if (r.skipped > 0) parts.push(`${r.skipped} already existed and were left exactly as they were.`);
  if (r.rejected > 0) parts.push(`${r.rejected} could not be read and were not imported.`);
  parts.push("Nothing was merged into an existing contact.");
  return parts.join(" ");
}

export const REJECT_SORT: Record<"row" | "name" | "number" | "why", (r: ImportReject) => Cell> = {
  row: (r) => r.row,
  name: (r) => r.name,
  number: (r) => r.number,
  why: (r) => r.why,
};
export const rejectSearch = (r: ImportReject): Cell[] => [r.row, r.name, r.number, r.why];
export const REJECT_CSV: readonly CsvColumn<ImportReject>[] = [
  { label: "Row", value: (r) => r.row },
  { label: "Name", value: (r) => r.name },
  { label: "Number", value: (r) => r.number },
  { label: "Why", value: (r) => r.why },
];

export const SKIP_SORT: Record<"row" | "file" | "existing", (r: ImportSkip) => Cell> = {
  row: (r) => r.row,
  file: (r) => r.name,
  existing: (r) => r.existing,
};
export const skipSearch = (r: ImportSkip): Cell[] => [r.row, r.name, r.number, r.existing];
export const SKIP_CSV: readonly CsvColumn<ImportSkip>[] = [
  { label: "Row", value: (r) => r.row },
  { label: "Name", value: (r) => r.name },
  { label: "Number", value: (r) => r.number },
  { label: "Already saved as", value: (r) => r.existing },
];

/**
 * The chosen file as text. Spreadsheets save CSV as UTF-8 (often with a byte-order mark) or, on
 * older Windows, in Windows-1252; bytes that are not valid UTF-8 are read as the latter, so "José"
 * arrives as José rather than as replacement characters. The service parses it, not the client.
 */
export function decodeImportFile(bytes: ArrayBuffer | Uint8Array): string {
  try {
    // The decoder drops a leading byte-order mark by itself.
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder("windows-1252").decode(bytes);
  }
}

/** A file the import takes: by its name, or by its type when the name says nothing. */
export function isCsvFile(file: { name: string; type: string }): boolean {
  if (/\.csv$/i.test(file.name)) return true;
  return /^text\/csv\b/i.test(file.type);
}
