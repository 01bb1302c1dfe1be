import type { DeskClient, RequestOptions } from "./client";
import { api, withQuery } from "./routes";
import type {
  ContactActivityResponse,
  ContactRecord,
  ContactSaveBody,
  ContactSaveResponse,
  ContactScope,
  ContactsResponse,
  ImportAnalyseRequest,
  ImportAnalysis,
  ImportOptions,
  ImportResult,
  ImportRunRequest,
  ImportTagsResponse,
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
  ImportAnalysis,
  ImportField,
  ImportOptions,
  ImportReject,
  ImportResult,
  ImportSkip,
  ImportTagsResponse,
  NumberRow,
  WriteResponse,
} from "./shapes/contacts";

export const getContacts = (
  client: DeskClient,
  tenant: string,
  query: { scope?: ContactScope; q?: string },
  opts?: RequestOptions,
) => client.get<ContactsResponse>(withQuery(api`/t/${tenant}/contacts`, query), opts);

export const getContact = (client: DeskClient, tenant: string, id: string, opts?: RequestOptions) =>
  client.get<ContactRecord>(api`/t/${tenant}/contacts/${id}`, opts);

export const getContactActivity = (client: DeskClient, tenant: string, id: string, opts?: RequestOptions) =>
  client.get<ContactActivityResponse>(api`/t/${tenant}/contacts/${id}/activity`, opts);

export const setContactPrivate = (client: DeskClient, tenant: string, id: string, isPrivate: boolean) =>
  client.post<WriteResponse>(api`/t/${tenant}/contacts/${id}/visibility`, { private: isPrivate });

export const saveContact = (client: DeskClient, tenant: string, body: ContactSaveBody) =>
  client.post<ContactSaveResponse>(api`/t/${tenant}/contacts/save`, body);

export const deleteContact = (client: DeskClient, tenant: string, id: string) =>
  client.del<WriteResponse | null>(api`/t/${tenant}/contacts/${id}`);

export const getImportTags = (client: DeskClient, tenant: string, opts?: RequestOptions) =>
  client.get<ImportTagsResponse>(api`/t/${tenant}/contacts/import`, opts);

/** The service reads the file and says what an import would do; nothing is written. */
export const analyseImport = (
  client: DeskClient,
  tenant: string,
  text: string,
  options: ImportOptions | null,
  opts?: RequestOptions,
) =>
  client.post<ImportAnalysis>(
    api`/t/${tenant}/contacts/import`,
    { step: "analyse", text, options } satisfies ImportAnalyseRequest,
    opts,
  );

export const runImport = (
  client: DeskClient,
  tenant: string,
  text: string,
  options: ImportOptions,
  filename: string,
) =>
  client.post<ImportResult>(api`/t/${tenant}/contacts/import`, {
    step: "run",
    text,
    options,
    filename,
  } satisfies ImportRunRequest);

/** The service's own file: the shared book plus the person's own contacts, held in memory. */
export const exportContacts = (client: DeskClient, tenant: string) =>
  client.getBlob(api`/t/${tenant}/contacts/export`, "text/csv");
