import type { DeskClient, RequestOptions } from "./client";
import { api } from "./routes";
import type { ForwardingResponse, ForwardingWriteResponse, MyForwardingResponse } from "./shapes/forwarding";

export type {
  ForwardingDestination,
  ForwardingNow,
  ForwardingNumber,
  ForwardingResponse,
  ForwardingState,
  ForwardingWriteResponse,
  MyForwardingResponse,
  MyForwardingState,
} from "./shapes/forwarding";

export const getForwarding = (client: DeskClient, tenant: string, opts?: RequestOptions) =>
  client.get<ForwardingResponse>(api`/t/${tenant}/forwarding`, opts);

/** A background look: none when anything went wrong, so the caller keeps what it holds. */
export const peekForwarding = (client: DeskClient, tenant: string, opts?: RequestOptions) =>
  client.tryGet<ForwardingResponse>(api`/t/${tenant}/forwarding`, opts);

/** `to` as typed or as saved; `name` empty for a typed number; `until` ISO, or empty for no end. */
export const startForwarding = (
  client: DeskClient,
  tenant: string,
  body: { to: string; name: string; until: string },
) => client.post<ForwardingWriteResponse>(api`/t/${tenant}/forwarding/start`, body);

export const stopForwarding = (client: DeskClient, tenant: string) =>
  client.post<ForwardingWriteResponse>(api`/t/${tenant}/forwarding/stop`, {});

export const addDestination = (client: DeskClient, tenant: string, body: { name: string; number: string }) =>
  client.post<ForwardingWriteResponse>(api`/t/${tenant}/forwarding/destinations`, body);

export const removeDestination = (client: DeskClient, tenant: string, id: string) =>
  client.del<ForwardingWriteResponse>(api`/t/${tenant}/forwarding/destinations/${id}`);

export const getMyForwarding = (client: DeskClient, tenant: string, opts?: RequestOptions) =>
  client.get<MyForwardingResponse>(api`/t/${tenant}/me/forwarding`, opts);

/** `destination` as typed, and only when there is something to send. */
export const putMyForwarding = (
  client: DeskClient,
  tenant: string,
  body: { enabled: boolean; destination?: string },
) => client.put<MyForwardingResponse>(api`/t/${tenant}/me/forwarding`, body);
