import type { DeskClient } from "./client";
import { api } from "./routes";
import type { BusinessContext } from "./shapes/identity";

export type { BusinessContext } from "./shapes/identity";

export const getContext = (client: DeskClient, tenant: string) =>
  client.get<BusinessContext>(api`/t/${tenant}/context`);
