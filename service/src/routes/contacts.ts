import type { TenantCtx } from "../context.js";
import { badRequest, conflict, forbidden, notFound } from "../http/errors.js";
import type { Routes } from "../http/routes.js";
import { flag, list, optionalFlag, queryChoice, text } from "../http/validate.js";
import { contactName, visibleContacts } from "../model/contacts.js";
import { displayNumber, tail10, toE164 } from "../model/numbers.js";
import { threadMessages, visibleCalls, visibleThreads } from "../model/scope.js";
import { displayAt } from "../model/time.js";
import { newId } from "../state/store.js";
import type { Contact } from "../state/types.js";
import type {
  ContactActivityResponse,
  ContactRecord,
  ContactRow,
  ContactSaveResponse,
  ContactsResponse,
  WriteResponse,
} from "../../../src/api/shapes/contacts.js";

export const CONTACTS_CAP = 500;
const NINETY_DAYS = 90 * 24 * 3600_000;

const requireContacts = (c: TenantCtx) => c.require("contacts.view", "contacts.edit");

/** Whoever added it, the person it is private to, or an editor of the company book. */
const editable = (c: TenantCtx, contact: Contact) =>
  contact.privateToUserId === c.user.id ||
  (contact.privateToUserId === null && (c.can("contacts.edit") || contact.addedByUserId === c.user.id));

function findContact(c: TenantCtx): Contact {
  requireContacts(c);
  const contact = visibleContacts(c.biz, c.user.id).find((x) => x.id === c.params.id);
  if (!contact) throw notFound("That contact isn't in your contacts.");
  return contact;
}

function searchText(contact: Contact): string {
  return [
    contactName(contact),
    contact.company,
    contact.jobTitle,
    contact.note,
    contact.email,
    ...contact.tags,
    ...contact.numbers.map((n) => n.value),
  ]
    .join("\u0001")
    .toLowerCase();
}

function matches(contact: Contact, q: string): boolean {
  const digits = q.replace(/\D/g, "");
  // a number typed any way finds the contact by its digits: (239) 555-0142 and +12395550142 alike
  if (digits.length >= 3 && /^[+\d\s().-]+$/.test(q)) {
    return contact.numbers.some((n) =>
      n.value.replace(/\D/g, "").includes(digits.length > 10 ? digits.slice(-10) : digits),
    );
  }
  const hay = searchText(contact);
  return q
    .toLowerCase()
    .split(/\s+/)
    .filter(Boolean)
    .every((word) => hay.includes(word));
}

function listRow(c: TenantCtx, contact: Contact): ContactRow {
  const first = contact.numbers[0]?.value ?? null;
  return {
    id: contact.id,
    name: contactName(contact),
    kind: contact.kind,
    company: contact.company || null,
    job_title: contact.jobTitle || null,
    e164: first,
    digits: first ? first.replace(/\D/g, "") : "",
    note: contact.note || null,
    tags: [...contact.tags],
    mine: contact.privateToUserId === c.user.id,
    created_at: contact.createdAt,
    updated_at: contact.updatedAt,
  };
}

function record(c: TenantCtx, contact: Contact): ContactRecord {
  const canEdit = editable(c, contact);
  return {
    id: contact.id,
    kind: contact.kind,
    name: contactName(contact),
    firstName: contact.firstName,
    lastName: contact.lastName,
    company: contact.company,
    jobTitle: contact.jobTitle,
    email: contact.email,
    note: contact.note,
    numbers: contact.numbers.map((n, i) => ({ label: i === 0 ? "Phone" : n.label, value: n.value })),
    privateToMe: contact.privateToUserId === c.user.id,
    editable: canEdit,
    canShare: canEdit && (c.can("contacts.edit") || contact.privateToUserId === c.user.id),
    fax: contact.fax,
    address: contact.address,
    tags: [...contact.tags],
    addedBy: contact.addedByName,
    addedAt: contact.createdAt,
  };
}

export function registerContacts(r: Routes): void {
  r.tenant.get("/contacts", (c) => {
    requireContacts(c);
    const scope = c.query.has("scope")
      ? queryChoice(c.query, "scope", "The scope", ["company", "mine"] as const, "company")
      : null;
    const q = (c.query.get("q") ?? "").trim().slice(0, 200);
    const all = visibleContacts(c.biz, c.user.id);
    const byName = (a: Contact, b: Contact) =>
      contactName(a).localeCompare(contactName(b), "en", { sensitivity: "base" });
    const pick = (mine: boolean) =>
      all
        .filter((x) => (x.privateToUserId === c.user.id) === mine)
        .filter((x) => !q || matches(x, q))
        .sort(byName);
    const wanted = scope === null ? [pick(false), pick(true)] : [pick(scope === "mine")];
    const capped = wanted.some((rows) => rows.length > CONTACTS_CAP);
    return {
      contacts: wanted.flatMap((rows) => rows.slice(0, CONTACTS_CAP)).map((x) => listRow(c, x)),
      capped,
      totals: {
        shared: all.filter((x) => x.privateToUserId === null).length,
        mine: all.filter((x) => x.privateToUserId === c.user.id).length,
      },
      can_add: true,
      can_edit: c.can("contacts.edit"),
      can_import: c.can("contacts.edit"),
    } satisfies ContactsResponse;
  });

  r.tenant.get("/contacts/:id", (c) => record(c, findContact(c)));

  r.tenant.get("/contacts/:id/activity", (c) => {
    const contact = findContact(c);
    const numbers = new Set(contact.numbers.map((n) => tail10(n.value)));
    const since = c.now - NINETY_DAYS;
    const items: { direction: string; kind: string; ms: number }[] = [];
    for (const call of visibleCalls(c)) {
      const ms = Date.parse(call.startedAt);
      if (ms < since || !numbers.has(tail10(call.counterparty.number))) continue;
      const arrow = call.classification.arrow;
      items.push({
        direction: arrow === "in" || arrow === "forwarded" || arrow === "out" ? arrow : "other",
        kind: "call",
        ms,
      });
    }
    for (const thread of visibleThreads(c)) {
      if (!thread.participants.some((p) => numbers.has(tail10(p)))) continue;
      for (const m of threadMessages(c, thread)) {
        const ms = Date.parse(m.occurredAt);
        if (ms >= since) items.push({ direction: m.direction, kind: "message", ms });
      }
    }
    items.sort((a, b) => b.ms - a.ms);
    return {
      activity: items.slice(0, 3).map((i) => ({
        direction: i.direction,
        kind: i.kind,
        at: displayAt(i.ms, c.tenant.timezone, c.now),
      })),
    } satisfies ContactActivityResponse;
  });

  r.tenant.post("/contacts/:id/visibility", async (c) => {
    const contact = findContact(c);
    const makePrivate = flag(await c.json(), "private", "Private");
    const name = contactName(contact);
    if (!editable(c, contact))
      throw forbidden("Only an administrator, or whoever added it, can change who sees this contact.");
    if (makePrivate && contact.privateToUserId === null && !c.can("contacts.edit")) {
      throw forbidden("Only an administrator can take a contact out of the company's book.");
    }
    contact.privateToUserId = makePrivate ? c.user.id : null;
    contact.updatedAt = new Date(c.now).toISOString();
    return {
      message: makePrivate ? `Only you see ${name} now.` : `${name} is shared with the company now.`,
    } satisfies WriteResponse;
  });

  r.tenant.delete("/contacts/:id", (c) => {
    const contact = findContact(c);
    if (!editable(c, contact))
      throw forbidden("Only an administrator, or whoever added it, can archive this contact.");
    contact.archived = true;
    contact.updatedAt = new Date(c.now).toISOString();
    return { message: `${contactName(contact)} is archived.` } satisfies WriteResponse;
  });

  r.tenant.post("/contacts/save", async (c) => {
    requireContacts(c);
    const body = await c.json();
    const draft = readDraft(body);
    const id = text(body, "id", "The contact id", { optional: true, max: 100 });
    const existing = id ? visibleContacts(c.biz, c.user.id).find((x) => x.id === id) : undefined;
    if (id && !existing) throw notFound("That contact isn't in your contacts any more.");
    if (existing && !editable(c, existing))
      throw forbidden("Only an administrator, or whoever added it, can change this contact.");

    for (const n of draft.numbers) {
      const holder = c.biz.contacts.find(
        (x) =>
          !x.archived && x.id !== existing?.id && x.numbers.some((m) => tail10(m.value) === tail10(n.value)),
      );
      if (!holder) continue;
      const shown = displayNumber(n.value);
      const seen = holder.privateToUserId === null || holder.privateToUserId === c.user.id;
      throw conflict(
        seen
          ? `${shown} is already saved for ${contactName(holder)}.`
          : `${shown} is already saved as somebody's private contact.`,
        { reason: "duplicate_number" },
      );
    }

    const wantPrivate =
      optionalFlag(body, "privateToMe", "Private to me") ?? optionalFlag(body, "private", "Private");
    const now = new Date(c.now).toISOString();
    const target: Contact = existing ?? {
      id: newId(c.app.state, "ct"),
      ...draft,
      privateToUserId: null,
      addedByUserId: c.user.id,
      addedByName: c.user.name,
      createdAt: now,
      updatedAt: now,
      archived: false,
    };
    Object.assign(target, draft, { updatedAt: now });
    if (wantPrivate !== null) {
      if (wantPrivate && target.privateToUserId === null && existing && !c.can("contacts.edit")) {
        throw forbidden("Only an administrator can take a contact out of the company's book.");
      }
      target.privateToUserId = wantPrivate ? c.user.id : null;
    }
    if (!existing) c.biz.contacts.push(target);
    const name = contactName(target);
    return {
      message: existing ? `${name} is updated.` : `${name} is saved.`,
      id: target.id,
    } satisfies ContactSaveResponse;
  });
}

type Draft = Pick<
  Contact,
  | "kind"
  | "firstName"
  | "lastName"
  | "displayName"
  | "company"
  | "jobTitle"
  | "email"
  | "fax"
  | "address"
  | "note"
  | "tags"
  | "numbers"
>;

/** The save body, checked field by field; every refusal names what to fix. */
function readDraft(body: Record<string, unknown>): Draft {
  const kindRaw = text(body, "kind", "The kind", { optional: true }) ?? "person";
  if (kindRaw !== "person" && kindRaw !== "business")
    throw badRequest("The kind must be person or business.", { field: "kind" });
  const opt = (key: string, what: string, max: number) =>
    text(body, key, what, { optional: true, max }) ?? "";
  let firstName = opt("firstName", "The first name", 80);
  let lastName = opt("lastName", "The last name", 80);
  let displayName = opt("displayName", "The business name", 120);
  const fallbackName = opt("name", "The name", 160);
  if (kindRaw === "business") {
    displayName ||= fallbackName;
    firstName = "";
    lastName = "";
    if (!displayName) throw badRequest("Give the business a name.", { field: "displayName" });
  } else {
    displayName = "";
    if (!firstName && !lastName) firstName = fallbackName;
    if (!firstName && !lastName) throw badRequest("Give the contact a name.", { field: "firstName" });
  }

  const email = opt("email", "The email", 254);
  if (email && !/^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(email))
    throw badRequest("That email address doesn't look right.", { field: "email" });
  const faxRaw = opt("fax", "The fax number", 40);
  const fax = faxRaw ? toE164(faxRaw) : "";
  if (fax === null) throw badRequest(`The fax number “${faxRaw}” can't be read.`, { field: "fax" });

  const tags: string[] = [];
  for (const raw of list(body, "tags", "The tags", { optional: true, max: 50 })) {
    if (typeof raw !== "string") throw badRequest("Every tag must be text.", { field: "tags" });
    const tag = raw.trim().slice(0, 40);
    if (tag && !tags.some((t) => t.toLowerCase() === tag.toLowerCase())) tags.push(tag);
  }

  const rawNumbers = list(body, "numbers", "The phone numbers", { optional: true, max: 20 });
  const given =
    rawNumbers.length > 0
      ? rawNumbers.map((n) => {
          if (!n || typeof n !== "object" || Array.isArray(n))
            throw badRequest("Each phone number must have a label and a value.", { field: "numbers" });
          const row = n as Record<string, unknown>;
          return {
            label: text(row, "label", "A number's label", { optional: true, max: 40 }) || "Other",
            value: text(row, "value", "A phone number", { optional: true, max: 40 }) ?? "",
          };
        })
      : [{ label: "Phone", value: text(body, "number", "The number", { optional: true, max: 40 }) ?? "" }];
  const numbers: { label: string; value: string }[] = [];
  for (const n of given) {
    if (!n.value) continue;
    const e164 = toE164(n.value);
    if (!e164)
      throw badRequest(`“${n.value}” is not a phone number that can be dialled. Include the area code.`, {
        field: "numbers",
      });
    if (!numbers.some((m) => tail10(m.value) === tail10(e164))) numbers.push({ label: n.label, value: e164 });
  }
  if (!numbers.some((n) => n.value.replace(/\D/g, "").length >= 10)) {
    throw badRequest("Add at least one phone number with its area code.", { field: "numbers" });
  }

  return {
    kind: kindRaw,
    firstName,
    lastName,
    displayName,
    company: opt("company", "The company", 120),
    jobTitle: opt("jobTitle", "The job title", 80),
    email,
    fax,
    address: opt("address", "The address", 300),
    note: opt("note", "The note", 2000),
    tags,
    numbers,
  };
}
