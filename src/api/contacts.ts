import type { DeskClient } from "./client";
import { api, withQuery } from "./routes";
import type {
  ContactActivityResponse,
  ContactRecord,
  ContactSaveBody,
  ContactSaveResponse,
  ContactScope,
  ContactsResponse,
  WriteResponse,
} from "./shapes/contacts";

export type {
  ContactActivity,
  ContactActivityResponse,
  ContactKind,
  ContactRecord,
  ContactRow,
  ContactSaveBody,
  ContactSaveResponse,
  ContactScope,
  ContactsResponse,
  NumberRow,
  WriteResponse,
} from "./shapes/contacts";

export const getContacts = (
  client: DeskClient,
  tenant: string,
  query: { scope?: ContactScope; q?: string },
  signal?: AbortSignal,
) => client.get<ContactsResponse>(withQuery(api`/t/${tenant}/contacts`, query), { signal });

export const getContact = (client: DeskClient, tenant: string, id: string, signal?: AbortSignal) =>
  client.get<ContactRecord>(api`/t/${tenant}/contacts/${id}`, { signal });

export const getContactActivity = (client: DeskClient, tenant: string, id: string) =>
  client.get<ContactActivityResponse>(api`/t/${tenant}/contacts/${id}/activity`);

export const setContactPrivate = (client: DeskClient, tenant: string, id: string, isPrivate: boolean) =>
  client.post<WriteResponse>(api`/t/${tenant}/contacts/${id}/visibility`, { private: isPrivate });

export const saveContact = (client: DeskClient, tenant: string, body: ContactSaveBody) =>
  client.post<ContactSaveResponse>(api`/t/${tenant}/contacts/save`, body);

export const deleteContact = (client: DeskClient, tenant: string, id: string) =>
  client.del<WriteResponse | null>(api`/t/${tenant}/contacts/${id}`);
