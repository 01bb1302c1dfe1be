import type { App } from "../context.js";
import { HttpError } from "../http/errors.js";
import { HARBOR } from "../seed/accounts.js";

export const ARRIVAL_KINDS = ["text", "call", "voicemail", "chat", "fax"] as const;
export type ArrivalKind = (typeof ARRIVAL_KINDS)[number];

export interface Arrival {
  tenant?: string;
  kind: ArrivalKind;
}

/** Makes one thing arrive for a business and tells its event streams. */
export function arrive(app: App, arrival: Arrival): { kind: ArrivalKind; tenant: string; id: string } {
  const tenant = arrival.tenant ?? HARBOR;
  const biz = app.state.businesses.get(tenant);
  if (!biz) throw new HttpError(404, "not_found", `There is no business "${tenant}" here.`);
  throw new HttpError(501, "not_implemented", `Arrivals of kind ${arrival.kind} are not built yet.`);
}
