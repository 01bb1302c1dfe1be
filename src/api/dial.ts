import type { DeskClient } from "./client";
import { api } from "./routes";
import type { DialAnswer } from "./shapes/dial";

export type { DialAnswer } from "./shapes/dial";

/** Asks the service to ring the person's own desk phone and then dial `to` through the business's route. */
export const dial = (client: DeskClient, tenant: string, to: string) =>
  client.post<DialAnswer>(api`/t/${tenant}/calls/dial`, { to });
