/**
 * The answers of the contacts routes, and the body a save sends. Type-only and free of imports, so
 * the stand-in service answers with `satisfies` these very types and the compiler checks both sides.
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
  e164: string | null;
  digits: string;
  note: string | null;
  tags?: string[];
  mine?: boolean;
  created_at?: string;
  updated_at: string;
}

export interface ContactsResponse {
  contacts: ContactRow[];
  capped: boolean;
  totals?: { shared?: number; mine?: number };
  can_add?: boolean;
  can_edit: boolean;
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
  editable: boolean;
  canShare: boolean;
  fax?: string | null;
  address?: string | null;
  tags?: string[] | null;
  addedBy?: string | null;
  addedAt?: string | null;
}

export interface ContactActivity {
  direction: string | null;
  kind: string;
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

/** A change's answer: the service's sentence, shown unchanged. */
export interface WriteResponse {
  message: string;
}

/** A save's answer: the sentence and the id the contact has now. */
export interface ContactSaveResponse extends WriteResponse {
  id?: string;
}
