import type { DeskClient } from "./client";
import { api, withQuery } from "./routes";
import type { CallDetailResponse, CallRange, CallShow, CallsResponse, MaybeMessage } from "./shapes/calls";

export type {
  CallClassification,
  CallDetailResponse,
  CallRange,
  CallRow,
  CallShow,
  CallsResponse,
  MaybeMessage,
  RouteStop,
  Toned,
} from "./shapes/calls";

export const getCalls = (
  client: DeskClient,
  tenant: string,
  show: CallShow,
  range: CallRange,
  signal?: AbortSignal,
) => client.get<CallsResponse>(withQuery(api`/t/${tenant}/calls`, { show, range }), { signal });

export const getCall = (client: DeskClient, tenant: string, id: string, signal?: AbortSignal) =>
  client.get<CallDetailResponse>(api`/t/${tenant}/calls/${id}`, { signal });

/** The recording's bytes, held in memory by whoever asked. */
export const getRecording = (client: DeskClient, tenant: string, id: string) =>
  client.getBlob(api`/t/${tenant}/calls/${id}/recording`, "audio/*");

export const askWriteup = (client: DeskClient, tenant: string, id: string, language: string) =>
  client.post<MaybeMessage | null>(api`/t/${tenant}/calls/${id}/writeup`, { language });

export const flagCall = (client: DeskClient, tenant: string, id: string, note: string) =>
  client.post<MaybeMessage | null>(api`/t/${tenant}/calls/${id}/flag`, { note });

export const clearFlag = (client: DeskClient, tenant: string, id: string) =>
  client.del<MaybeMessage | null>(api`/t/${tenant}/calls/${id}/flag`);
