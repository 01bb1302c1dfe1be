import type { Business, Person } from "../state/types.js";

/** An extension is addressed by an id of its own, so renumbering never breaks a reference. */
export const extensionId = (number: string) => `ext-${number}`;

export interface ExtensionRow {
  id: string;
  number: string;
  person: Person | null;
}

/** Every extension a person holds, in number order. Teams ring through their own numbers and are
 * not places a phone or a mailbox lives. */
export function extensionsOf(biz: Business): ExtensionRow[] {
  return biz.people
    .filter((p) => !p.deleted && p.extension)
    .map((p) => ({ id: extensionId(p.extension), number: p.extension, person: p }))
    .sort((a, b) => a.number.localeCompare(b.number, "en", { numeric: true }));
}

export function extensionById(biz: Business, id: string): ExtensionRow | undefined {
  return extensionsOf(biz).find((e) => e.id === id);
}

/** Who holds an extension number: a person or a team (ring group), for "already in use" refusals. */
export function extensionHolder(biz: Business, number: string): string | null {
  const person = biz.people.find((p) => !p.deleted && p.extension === number);
  if (person) return person.name;
  const team = biz.teams.find((t) => t.extension === number);
  return team ? `the ${team.name} team` : null;
}

export const phonesOnExtension = (biz: Business, number: string) =>
  number ? biz.devices.filter((d) => d.extension === number).length : 0;
