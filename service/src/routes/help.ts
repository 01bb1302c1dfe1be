import type { TenantCtx } from "../context.js";
import type { Routes } from "../http/routes.js";
import { phoneName } from "../model/phones.js";

/** What is worth knowing about this account now: the standing notes plus what the state shows. */
function issues(c: TenantCtx): { what: string; why: string }[] {
  const found = [...c.biz.help.issues];
  for (const d of c.biz.devices) {
    if (d.kind !== "desk_phone" || !d.personId || d.regStatus === "registered") continue;
    found.push({
      what: `${phoneName(d)} is not registered`,
      why: "It will not ring, however the calls are set up, until it is plugged in and online. Press Check in Phones once it is.",
    });
  }
  if (c.biz.phoneSystem.hasUnpublishedChanges) {
    found.push({
      what: "The phone system has unpublished changes",
      why: "Callers still hear the version published last, not the edits made since.",
    });
  }
  if (c.biz.hours.feed.error) {
    found.push({
      what: "The holiday calendar did not sync",
      why: `${c.biz.hours.feed.error} The dates from the last good sync are kept.`,
    });
  }
  return found;
}

export function registerHelp(r: Routes): void {
  r.tenant.get("/help", (c) => ({
    account: {
      tenant: c.tenant.name,
      management_mode: c.tenant.managementMode,
      partner: c.tenant.partner,
    },
    issues: issues(c),
    provider: {
      published: c.biz.help.provider.published,
      name: c.biz.help.provider.name || null,
      support_email: c.biz.help.provider.support_email || null,
      support_phone: c.biz.help.provider.support_phone || null,
    },
    diagnostics_policy: c.biz.help.diagnosticsPolicy,
  }));

  r.tenant.get("/phone-system", (c) => {
    c.require("numbers.view");
    const ps = c.biz.phoneSystem;
    return {
      configured: ps.configured,
      live: ps.live,
      has_unpublished_changes: ps.hasUnpublishedChanges,
      numbers: ps.numbers,
      editing: { why: ps.editingWhy },
    };
  });
}
