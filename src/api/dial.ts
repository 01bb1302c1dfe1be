import type { DeskClient } from "./client";
import { api } from "./routes";

/** The service's answer to a dial request; `message` is shown unchanged when present. */
export interface DialAnswer {
  message?: string;
}

/** Asks the service to ring the person's own desk phone and then dial `to` through the business's route. */
export const dial = (client: DeskClient, tenant: string, to: string) =>
  client.post<DialAnswer>(api`/t/${tenant}/calls/dial`, { to });
