import type { DeskClient } from "./client";
import { api } from "./routes";

/** The open business: its name, the reseller brand, the person's grants and the business's switches. */
export interface BusinessContext {
  tenant: { name: string };
  brand: { name: string | null };
  /** Grant codes such as `calls.view`; they decide only what is drawn, the service checks again. */
  grants: string[];
  features: { providers_rooms?: boolean; [name: string]: unknown };
}

export const getContext = (client: DeskClient, tenant: string) =>
  client.get<BusinessContext>(api`/t/${tenant}/context`);
