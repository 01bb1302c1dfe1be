import type { ContactKind, ContactRecord, ContactSaveBody, NumberRow } from "../../api/contacts";
import { phone } from "../../ui/format";

/** The labels every number choice offers, in this order. */
export const NUMBER_LABELS = ["Mobile", "Work", "Home", "Main", "Other"] as const;

export const TAG_MAX = 40;

/** The form's working copy of a contact. The first number is the preferred one. */
export interface ContactDraft {
  kind: ContactKind;
  firstName: string;
  lastName: string;
  businessName: string;
  company: string;
  jobTitle: string;
  numbers: NumberRow[];
  email: string;
  fax: string;
  address: string;
  note: string;
  tags: string[];
  /** "Share with the company". */
  shared: boolean;
}

/** A whole record turned into a draft, with what the record says this person may do with it. */
export interface LoadedContact {
  draft: ContactDraft;
  canShare: boolean;
  editable: boolean;
}

/** What an opener knows of a contact from its list row; enough to open it, not enough to save it. */
export interface ContactRowBrief {
  id: string;
  name: string;
  e164?: string | null;
  note?: string | null;
}

const text = (v: string | null | undefined): string => (typeof v === "string" ? v : "");

export function blankDraft(initialNumber?: string | null): ContactDraft {
  const number = initialNumber && initialNumber.trim() ? phone(initialNumber.trim()) : "";
  return {
    kind: "person",
    firstName: "",
    lastName: "",
    businessName: "",
    company: "",
    jobTitle: "",
    numbers: [{ label: "Mobile", value: number }],
    email: "",
    fax: "",
    address: "",
    note: "",
    tags: [],
    shared: true,
  };
}

const canonical = (label: string): string | undefined =>
  NUMBER_LABELS.find((l) => l.toLowerCase() === label.toLowerCase());

/**
 * The label a stored number shows in the form. The service calls the preferred number "Phone";
 * the form marks the first row as preferred by its place, so that word becomes a real label.
 */
export function labelFor(label: string | null | undefined, index: number): string {
  const trimmed = text(label).trim();
  const known = canonical(trimmed);
  if (known) return known;
  if (index === 0 && (trimmed === "" || /^(phone|preferred)$/i.test(trimmed))) return "Mobile";
  if (trimmed === "") return "Other";
  return trimmed;
}

export function draftFromRecord(record: ContactRecord): LoadedContact {
  const kind: ContactKind = record.kind === "business" ? "business" : "person";
  let firstName = text(record.firstName);
  let lastName = text(record.lastName);
  // An older record may carry only the whole name; without it here Save would never be possible.
  if (kind === "person" && !firstName.trim() && !lastName.trim()) {
    firstName = text(record.name);
    lastName = "";
  }
  const numbers = (record.numbers ?? []).map((n, i) => ({
    label: labelFor(n.label, i),
    value: text(n.value),
  }));
  return {
    draft: {
      kind,
      firstName,
      lastName,
      businessName: kind === "business" ? text(record.name) : "",
      company: text(record.company),
      jobTitle: text(record.jobTitle),
      numbers: numbers.length > 0 ? numbers : [{ label: "Mobile", value: "" }],
      email: text(record.email),
      fax: text(record.fax),
      address: text(record.address),
      note: text(record.note),
      tags: [...(record.tags ?? [])],
      shared: !record.privateToMe,
    },
    canShare: record.canShare === true,
    editable: record.editable !== false,
  };
}

/** What the form shows when the whole record could not be read: only what the row knew. */
export function fallbackDraft(row: ContactRowBrief): ContactDraft {
  return { ...blankDraft(row.e164), firstName: text(row.name), note: text(row.note) };
}

const FALLBACK_NEXT = "Try again to read the whole contact; what you type meanwhile is kept.";

/**
 * The sentence over a form filled only from the row. Save waits for the whole record (saving the
 * row's three fields would blank the rest), so it says what can be done now: read it again, and
 * type meanwhile.
 */
export function fallbackSentence(failure: string | null | undefined): string {
  const said = text(failure).trim();
  return said
    ? `${said} Only the name, number and note are shown. ${FALLBACK_NEXT}`
    : `Only the name, number and note could be loaded. ${FALLBACK_NEXT}`;
}

/**
 * Once the whole record arrives after a fallback, what the person typed meanwhile is laid over it,
 * so a late read loses nothing that was typed and blanks nothing that was stored.
 */
export function mergeTyped(record: ContactDraft, shown: ContactDraft, typed: ContactDraft): ContactDraft {
  const out: ContactDraft = { ...record };
  const keys = [
    "kind",
    "firstName",
    "lastName",
    "businessName",
    "company",
    "jobTitle",
    "email",
    "fax",
    "address",
    "note",
  ] as const;
  for (const key of keys) {
    if (typed[key] !== shown[key]) (out as unknown as Record<string, unknown>)[key] = typed[key];
  }
  if (JSON.stringify(typed.tags) !== JSON.stringify(shown.tags)) {
    out.tags = typed.tags.reduce((tags, t) => addTag(tags, t), record.tags);
  }
  if (JSON.stringify(typed.numbers) !== JSON.stringify(shown.numbers)) {
    const numbers = [...record.numbers];
    const [first, ...added] = typed.numbers;
    if (first && first.value !== shown.numbers[0]?.value)
      numbers[0] = { label: numbers[0]?.label ?? first.label, value: first.value };
    out.numbers = [...numbers, ...added];
  }
  return out;
}

export function displayNameOf(draft: ContactDraft): string {
  if (draft.kind === "business") return draft.businessName.trim();
  return [draft.firstName.trim(), draft.lastName.trim()].filter(Boolean).join(" ");
}

const digitCount = (value: string): number => value.replace(/\D/g, "").length;

/** A name to show and one number that can be dialled; the service checks the rest. */
export function canSave(draft: ContactDraft): boolean {
  return displayNameOf(draft) !== "" && draft.numbers.some((n) => digitCount(n.value) >= 10);
}

/** The tags with `typed` appended, or the same list when it adds nothing new. */
export function addTag(tags: readonly string[], typed: string): string[] {
  const tag = typed.trim().slice(0, TAG_MAX);
  if (!tag) return [...tags];
  const lower = tag.toLowerCase();
  if (tags.some((t) => t.toLowerCase() === lower)) return [...tags];
  return [...tags, tag];
}

/** The choices of one row's label: a label of its own (say "Fax line") first, then the five. */
export function labelChoices(label: string): string[] {
  const trimmed = label.trim();
  if (trimmed && !canonical(trimmed)) return [trimmed, ...NUMBER_LABELS];
  return [...NUMBER_LABELS];
}

/** Who may choose sharing: the record says for an existing contact, the grants for a new one. */
export function sharingChoosable(
  isNew: boolean,
  recordCanShare: boolean,
  can: (grant: string) => boolean,
): boolean {
  return isNew ? can("contacts.view") || can("contacts.edit") : recordCanShare;
}

/**
 * The body every client of the service posts. `name` and `number` are for an older service that
 * reads only those; the privacy fields are sent only when the person may choose, so a new contact
 * otherwise follows the service's default and an edit keeps what it had.
 */
export function saveBody(draft: ContactDraft, id: string | null, maySetSharing: boolean): ContactSaveBody {
  const business = draft.kind === "business";
  const numbers = draft.numbers
    .map((n) => ({ label: n.label.trim() || "Other", value: n.value.trim() }))
    .filter((n) => n.value !== "");
  const body: ContactSaveBody = {
    id,
    kind: draft.kind,
    firstName: business ? "" : draft.firstName.trim(),
    lastName: business ? "" : draft.lastName.trim(),
    displayName: business ? draft.businessName.trim() : "",
    company: draft.company.trim(),
    jobTitle: draft.jobTitle.trim(),
    email: draft.email.trim(),
    fax: draft.fax.trim(),
    address: draft.address.trim(),
    note: draft.note.trim(),
    tags: [...draft.tags],
    numbers,
    name: displayNameOf(draft),
    number: numbers[0]?.value ?? "",
  };
  if (maySetSharing) {
    body.privateToMe = !draft.shared;
    body.private = !draft.shared;
  }
  return body;
}
