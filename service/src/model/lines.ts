import type { TenantCtx } from "../context.js";
import type { Business, Membership, State, TextLine, TextLineAccess } from "../state/types.js";

/** Owners and admins administer number access; their role gives them every line. */
export const administers = (m: Membership | undefined) => m?.role === "owner" || m?.role === "admin";

/** What a role gives on a line when no rule is set for the person there. */
export function roleDefault(m: Membership | undefined, userId: string): TextLineAccess {
  const all = administers(m) && !!m?.grants.includes("messages.view");
  return { userId, view: all, send: all, manage: all, explicit: false };
}

export function membershipIn(state: State, biz: Business, userId: string): Membership | undefined {
  return state.memberships.find((m) => m.tenantId === biz.tenant.id && m.userId === userId);
}

/** A person's effective access to a line: the rule set for them there, else their role's default. */
export function accessOf(state: State, biz: Business, line: TextLine, userId: string): TextLineAccess {
  const m = membershipIn(state, biz, userId);
  if (!m?.grants.includes("messages.view"))
    return { userId, view: false, send: false, manage: false, explicit: false };
  return line.access.find((a) => a.userId === userId) ?? roleDefault(m, userId);
}

export function viewableLines(c: TenantCtx): TextLine[] {
  if (!c.can("messages.view")) return [];
  return c.biz.textLines.filter((l) => accessOf(c.app.state, c.biz, l, c.user.id).view);
}

export function sendableLines(c: TenantCtx): TextLine[] {
  if (!c.can("messages.view")) return [];
  return c.biz.textLines.filter((l) => accessOf(c.app.state, c.biz, l, c.user.id).send);
}

/** Puts a person's rule on a line; a rule equal to the role's default for an administrator is kept
 * as that default, so every view of the line agrees on who holds it. */
export function setAccess(line: TextLine, entry: TextLineAccess): void {
  line.access = line.access.filter((a) => a.userId !== entry.userId);
  if (entry.view || entry.send || entry.manage || entry.explicit) line.access.push(entry);
}
