/**
 * The answers of the contact routes, the import and the export. Type-only and free of imports, so
 * the stand-in service answers with `satisfies` these very types and the compiler checks both sides
 * of the contract.
 */

export type ContactKind = "person" | "business";
export type ContactScope = "company" | "mine";

/** One row of the contacts list: a name, one number and a note, never the whole contact. */
export interface ContactRow {
  id: string;
  name: string;
  kind: ContactKind;
  company: string | null;
  job_title: string | null;
  /** The preferred number. */
  e164: string | null;
  /** The preferred number's digits only, for searching. */
  digits: string;
  note: string | null;
  tags?: string[];
  /** The signed-in person's private contact; absent from an older service. */
  mine?: boolean;
  created_at?: string;
  updated_at: string;
}

export interface ContactsResponse {
  /** At most 500 per scope. */
  contacts: ContactRow[];
  /** The service stopped at its limit. */
  capped: boolean;
  /** The real sizes of the two tabs. */
  totals?: { shared?: number; mine?: number };
  /** May add a contact; an older service leaves it to `can_edit`. */
  can_add?: boolean;
  /** May change and archive the company's book. */
  can_edit: boolean;
  /** May import and export. */
  can_import: boolean;
}

export interface NumberRow {
  label: string;
  value: string;
}

/** The whole contact; the first number is the preferred one. */
export interface ContactRecord {
  id: string;
  kind: ContactKind;
  name: string;
  firstName: string;
  lastName: string;
  company: string;
  jobTitle: string;
  email: string;
  note: string;
  numbers: NumberRow[];
  privateToMe: boolean;
  /** This person may change it. */
  editable: boolean;
  /** This person may choose who sees it. */
  canShare: boolean;
  fax?: string | null;
  address?: string | null;
  tags?: string[] | null;
  addedBy?: string | null;
  addedAt?: string | null;
}

export interface ContactActivity {
  /** `in`, `forwarded`, `out`, or anything else. */
  direction: string | null;
  /** `call`, or another value meaning a text message. */
  kind: string;
  /** Worded by the service; shown as it comes. */
  at: string;
}

export interface ContactActivityResponse {
  activity: ContactActivity[];
}

/** What `POST /contacts/save` takes: the body every client of the service posts. */
export interface ContactSaveBody {
  id: string | null;
  kind: ContactKind;
  firstName: string;
  lastName: string;
  displayName: string;
  company: string;
  jobTitle: string;
  email: string;
  fax: string;
  address: string;
  note: string;
  tags: string[];
  numbers: NumberRow[];
  name: string;
  number: string;
  privateToMe?: boolean;
  private?: boolean;
}

/** A write's answer: the service's sentence, shown unchanged. */
export interface WriteResponse {
  message: string;
}

export interface ContactSaveResponse extends WriteResponse {
  id?: string;
}

/** What a column of an imported file becomes. */
export type ImportField =
  | "skip"
  | "first_name"
  | "last_name"
  | "display_name"
  | "company"
  | "job_title"
  | "phone"
  | "phone2"
  | "email"
  | "fax"
  | "address"
  | "note";

export interface ImportTagsResponse {
  /** The tags that exist. */
  tags: string[];
}

export interface ImportOptions {
  /** One choice per column, in column order. */
  mapping: ImportField[];
  /** Put on every imported contact. */
  tags: string[];
  /** False: company contacts; true: only the importing person sees them. */
  privateToMe: boolean;
  kind: "auto";
}

export interface ImportAnalyseRequest {
  step: "analyse";
  text: string;
  /** None on a file's first analysis. */
  options: ImportOptions | null;
}

export interface ImportRunRequest {
  step: "run";
  text: string;
  options: ImportOptions;
  filename: string;
}

/** A row whose number already has a contact. */
export interface ImportSkip {
  row: number;
  name: string;
  number: string;
  /** The contact it matches. */
  existing: string;
}

/** A row that cannot be imported. */
export interface ImportReject {
  row: number;
  name: string;
  number: string;
  why: string;
}

export interface ImportAnalysis {
  rowCount: number;
  /** The file's column headings, in order. */
  columns: string[];
  /** What the service thinks each column is. */
  suggested: ImportField[];
  /** The first rows, each a list of cell texts by column. */
  sample: string[][];
  createdN: number;
  skips: ImportSkip[];
  rejects: ImportReject[];
}

export interface ImportResult {
  created: number;
  skipped: number;
  rejected: number;
}
