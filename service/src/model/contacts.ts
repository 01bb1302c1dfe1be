import type { Business, Contact } from "../state/types.js";
import { tail10 } from "./numbers.js";

/** The contacts an account can see: the company's, and its own private ones. */
export function visibleContacts(biz: Business, userId: string): Contact[] {
  return biz.contacts.filter(
    (c) => !c.archived && (c.privateToUserId === null || c.privateToUserId === userId),
  );
}

export function contactName(c: Contact): string {
  if (c.kind === "business") return c.displayName.trim() || c.company.trim();
  return [c.firstName.trim(), c.lastName.trim()].filter(Boolean).join(" ") || c.displayName.trim();
}

/** The contact holding a number (matched by its last ten digits), as this account sees the book. */
export function contactForNumber(
  biz: Business,
  number: string | null | undefined,
  userId: string,
): Contact | undefined {
  const wanted = number ? tail10(number) : "";
  if (wanted.length < 7) return undefined;
  const contacts = visibleContacts(biz, userId);
  return (
    contacts.find((c) => c.numbers.some((n) => tail10(n.value) === wanted)) ??
    contacts.find((c) => c.fax !== "" && tail10(c.fax) === wanted)
  );
}

/** A contact's name for a number when the book has one, else the number as recorded. */
export function whoFor(
  biz: Business,
  number: string | null | undefined,
  userId: string,
  recorded?: string | null,
): string {
  const found = contactForNumber(biz, number, userId);
  if (found) return contactName(found);
  return recorded?.trim() || number || "";
}
