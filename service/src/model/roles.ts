import type { TenantCtx } from "../context.js";
import { HttpError, forbidden } from "../http/errors.js";
import { GRANTS, type Grant, type Role } from "../state/types.js";

/** Owners and admins run the business: phones, people, forwarding, providers. */
export function manages(c: TenantCtx): boolean {
  return c.member.role === "owner" || c.member.role === "admin";
}

/** The front desk also keeps the hours and the calendar. */
export function runsFrontOffice(c: TenantCtx): boolean {
  return manages(c) || c.member.role === "frontdesk";
}

export function requireManager(c: TenantCtx, what: string): void {
  if (!manages(c)) throw forbidden(`Changing ${what} needs an owner or an admin of this business.`);
}

/** What a newly added person may do, by the role chosen for them. */
export const ROLE_GRANTS: Record<Exclude<Role, "owner">, Grant[]> = {
  user: ["calls.view_own", "calls.originate", "messages.view", "contacts.view"],
  frontdesk: [
    "calls.view",
    "calls.originate",
    "messages.view",
    "faxes.view",
    "faxes.send",
    "contacts.view",
    "contacts.edit",
    "calendar.view",
    "business_hours.view",
  ],
  admin: [...GRANTS],
};

/** Refuses a route of a feature this business has not switched on. */
export function requireProvidersRooms(c: TenantCtx): void {
  if (!c.tenant.features.providers_rooms) {
    throw new HttpError(
      403,
      "feature_off",
      `Providers and rooms are not switched on for ${c.tenant.name}. Your provider can switch them on.`,
    );
  }
}
