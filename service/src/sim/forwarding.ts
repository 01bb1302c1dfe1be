import type { App } from "../context.js";
import { HttpError } from "../http/errors.js";
import { HARBOR } from "../seed/accounts.js";
import { iso } from "../state/store.js";

export interface Unconfirmed {
  tenant: string;
  to: string;
  verified_at: string;
}

/**
 * The phone system stops answering about a business's forwarding: it was confirmed once, `hours`
 * ago, and nothing could check since. Forwarding that is off is first put on to the first saved
 * destination, so there is something to be unsure about.
 */
export function unconfirmForwarding(app: App, tenant = HARBOR, hours = 2): Unconfirmed {
  const biz = app.state.businesses.get(tenant);
  if (!biz) throw new HttpError(404, "not_found", `There is no business "${tenant}" here.`);
  const f = biz.forwarding;
  const now = Date.now();
  const verified = now - hours * 3600_000;
  if (!f.current || f.state === "off") {
    const to = f.destinations[0];
    if (!to) throw new HttpError(409, "conflict", "This business has no saved destination to forward to.");
    f.current = {
      to: to.e164,
      name: to.name,
      since: iso(verified - 600_000),
      until: null,
      verified_at: null,
    };
  }
  f.current.verified_at = iso(verified);
  if (Date.parse(f.current.since) > verified) f.current.since = iso(verified);
  f.state = "unconfirmed";
  return { tenant, to: f.current.to, verified_at: f.current.verified_at };
}
