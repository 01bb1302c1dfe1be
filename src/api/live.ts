import type { DeskClient, RequestOptions } from "./client";
import { api } from "./routes";
import type { AttentionRecord, BadgesResponse, HomeResponse, IncomingResponse } from "./shapes/live";

export type {
  Arrival,
  AttentionRecord,
  BadgesResponse,
  Figure,
  HomeResponse,
  IncomingResponse,
  NeedsItem,
  NeedsKind,
} from "./shapes/live";

export const homePath = (tenant: string): string => api`/t/${tenant}/home?chat=1`;
export const badgesPath = (tenant: string): string => api`/t/${tenant}/badges`;
export const incomingPath = (tenant: string): string => api`/t/${tenant}/incoming`;
export const eventsPath = (tenant: string): string => api`/t/${tenant}/events`;
export const attentionPath = (tenant: string): string => api`/t/${tenant}/messaging/attention`;

type Reader = Pick<DeskClient, "get">;
type QuietReader = Pick<DeskClient, "tryGet">;

export const getHome = (client: Reader, tenant: string, opts?: RequestOptions): Promise<HomeResponse> =>
  client.get<HomeResponse>(homePath(tenant), opts);

/** Silent: a failure gives none and moves only the connection state. */
export const getBadges = (
  client: QuietReader,
  tenant: string,
  opts?: RequestOptions,
): Promise<BadgesResponse | null> => client.tryGet<BadgesResponse>(badgesPath(tenant), opts);

/** Throws, so that the caller can tell a 404 (not offered) from any other failure. */
export const getIncoming = (
  client: Reader,
  tenant: string,
  opts?: RequestOptions,
): Promise<IncomingResponse> => client.get<IncomingResponse>(incomingPath(tenant), opts);

export const getAttention = (
  client: QuietReader,
  tenant: string,
  opts?: RequestOptions,
): Promise<AttentionRecord | null> => client.tryGet<AttentionRecord>(attentionPath(tenant), opts);
