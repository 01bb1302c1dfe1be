import type { DeskClient } from "./client";
import { api, withQuery } from "./routes";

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

export interface WriteResponse {
  message: string;
}

export const getContacts = (
  client: DeskClient,
  tenant: string,
  query: { scope?: ContactScope; q?: string },
  signal?: AbortSignal,
) => client.get<ContactsResponse>(withQuery(api`/t/${tenant}/contacts`, query), { signal });

export const getContact = (client: DeskClient, tenant: string, id: string, signal?: AbortSignal) =>
  client.get<ContactRecord>(api`/t/${tenant}/contacts/${id}`, { signal });

export const getContactActivity = (client: DeskClient, tenant: string, id: string) =>
  client.get<{ activity: ContactActivity[] }>(api`/t/${tenant}/contacts/${id}/activity`);

export const setContactPrivate = (client: DeskClient, tenant: string, id: string, isPrivate: boolean) =>
  client.post<WriteResponse>(api`/t/${tenant}/contacts/${id}/visibility`, { private: isPrivate });

export const saveContact = (client: DeskClient, tenant: string, body: ContactSaveBody) =>
  client.post<WriteResponse>(api`/t/${tenant}/contacts/save`, body);

export const deleteContact = (client: DeskClient, tenant: string, id: string) =>
  client.del<WriteResponse | null>(api`/t/${tenant}/contacts/${id}`);
