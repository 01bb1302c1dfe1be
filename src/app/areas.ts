// The navigation areas, how they are grouped and gated, and the shell's keyboard rules.
// Plain data and functions: the shell draws from them and the root gates with the same rule.
import type { IconId } from "../ui/icons";

export type AreaKey =
  | "home"
  | "calls"
  | "live"
  | "voicemail"
  | "messages"
  | "followups"
  | "faxes"
  | "contacts"
  | "calendar"
  | "appointments"
  | "providers"
  | "rooms"
  | "devices"
  | "people"
  | "hours"
  | "forwarding"
  | "greeting"
  | "myforwarding"
  | "mydevices"
  | "analytics"
  | "help";

export interface Area {
  key: AreaKey;
  label: string;
  icon: IconId;
  /** The grant that makes the area worth showing. */
  grant?: string;
  /** Shown when any one of these is held (and the grant too, if one is set). */
  anyOf?: readonly string[];
  /** Shown only when the business has this feature switched on. */
  feature?: string;
  /** The count drawn on the item, set at run time. */
  news?: number;
}

/** Any one of these opens Calls; Voicemail, which has no gate of its own, asks the same. */
export const CALL_GRANTS = ["calls.view", "calls.view_own", "calls.originate"] as const;

export const AREAS: readonly Area[] = [
  { key: "home", label: "Home", icon: "i-home" },
  { key: "calls", label: "Calls", icon: "i-phone", anyOf: CALL_GRANTS },
  { key: "live", label: "Live calls", icon: "i-live", anyOf: ["calls.view", "calls.view_own"] },
  // Voicemail opens for any call grant, which one grant cannot say; its screen refuses in words.
  { key: "voicemail", label: "Voicemail", icon: "i-voicemail" },
  // Texts and Team Chat have different gates, so Messaging has none and each half refuses itself.
  { key: "messages", label: "Messaging", icon: "i-message" },
  { key: "followups", label: "Follow-ups", icon: "i-list-checks", anyOf: [...CALL_GRANTS, "messages.view"] },
  { key: "faxes", label: "Faxes", icon: "i-fax", grant: "faxes.view" },
  { key: "contacts", label: "Contacts", icon: "i-contacts", grant: "contacts.view" },
  { key: "calendar", label: "Calendar", icon: "i-calendar", grant: "calendar.view" },
  { key: "appointments", label: "Appointments", icon: "i-calendar-check", grant: "calendar.view" },
  {
    key: "providers",
    label: "Providers",
    icon: "i-team",
    grant: "calendar.view",
    feature: "providers_rooms",
  },
  { key: "rooms", label: "Rooms", icon: "i-door", grant: "calendar.view", feature: "providers_rooms" },
  { key: "devices", label: "Phones", icon: "i-device", grant: "devices.view" },
  { key: "people", label: "People", icon: "i-people", grant: "people.view" },
  { key: "hours", label: "Business hours", icon: "i-clock", grant: "business_hours.view" },
  { key: "forwarding", label: "Forwarding", icon: "i-forward", grant: "numbers.view" },
  { key: "greeting", label: "Voicemail greeting", icon: "i-mic" },
  { key: "myforwarding", label: "Forward my calls", icon: "i-forward-mine" },
  { key: "mydevices", label: "My devices", icon: "i-my-devices" },
  { key: "analytics", label: "Analytics", icon: "i-chart", grant: "analytics.view" },
  { key: "help", label: "Help", icon: "i-help" },
];

const BY_KEY = new Map<AreaKey, Area>(AREAS.map((a) => [a.key, a]));

export function areaByKey(key: AreaKey): Area {
  return BY_KEY.get(key) ?? AREAS[AREAS.length - 1];
}

export function isAreaKey(value: unknown): value is AreaKey {
  return typeof value === "string" && BY_KEY.has(value as AreaKey);
}

export interface AreaGroup {
  key: "inbox" | "me" | "schedule" | "business" | "help";
  label: string | null;
  areas: readonly AreaKey[];
}

/** The sidebar's sections, in the web console's order. */
export const GROUPS: readonly AreaGroup[] = [
  {
    key: "inbox",
    label: null,
    areas: ["home", "calls", "live", "voicemail", "messages", "followups", "faxes", "contacts"],
  },
  { key: "me", label: "Me", areas: ["myforwarding", "mydevices", "greeting"] },
  { key: "schedule", label: "Schedule", areas: ["calendar", "appointments", "providers", "rooms"] },
  { key: "business", label: "Business", areas: ["devices", "people", "hours", "forwarding", "analytics"] },
  { key: "help", label: null, areas: ["help"] },
];

export const SUBTITLE: Readonly<Record<AreaKey, string>> = {
  home: "What needs you now, and what has happened today.",
  calls: "Every call you can see, newest first. Open one for who answered and what was said.",
  live: "Calls in progress right now, updated as they change.",
  voicemail: "Messages callers left, newest first.",
  messages: "Texts with customers, and your team's own chat.",
  followups: "Customers still waiting on the business, and who has them.",
  faxes: "Faxes sent and received on the business's numbers.",
  contacts: "The business's shared address book.",
  calendar: "Appointments your team and the AI receptionist booked, in your own hours. Drag one to move it.",
  appointments: "Every booking, with this week's figures. Open one to see its day in the calendar.",
  providers: "Who appointments are booked with, and how full this week is.",
  rooms: "How the day lands across your rooms. Drag a booking to move it or change its room.",
  devices: "The desk phones on this account, and whether each one is registered.",
  people: "Who works here, their extensions and what each may open.",
  hours: "When the business is open, and closing early for today.",
  forwarding: "Send the business's calls somewhere else when the office cannot take them.",
  greeting: "What callers hear when your mailbox answers.",
  myforwarding: "Where your own calls go when you are away from your phone.",
  mydevices: "The phones and apps signed in as you.",
  analytics: "Call activity across the business over time.",
  help: "Keyboard shortcuts, diagnostics and how to reach support.",
};

export interface Shortcut {
  keys: readonly string[];
  what: string;
}

/** What Help lists; Ctrl+Shift+Space belongs to the host, the rest to the shell. */
export const SHORTCUTS: readonly Shortcut[] = [
  { keys: ["Ctrl", "Shift", "Space"], what: "Bring Velmaro forward from anywhere, or put it away" },
  { keys: ["Ctrl", "1–9"], what: "Go to an area, in the order the navigation lists them" },
  { keys: ["Ctrl", "F"], what: "Search the list on screen (Ctrl+K does the same)" },
  { keys: ["Ctrl", "N"], what: "Start a new text message" },
  { keys: ["Esc"], what: "Close a panel or menu" },
];

/** Bottom-bar candidates at compact width, in order. */
export const TAB_CANDIDATES: readonly AreaKey[] = [
  "home",
  "calls",
  "messages",
  "voicemail",
  "contacts",
  "faxes",
];
const TAB_SLOTS = 4;

export type Can = (grant: string) => boolean;
export type Features = Readonly<Record<string, unknown>> | null | undefined;

/** Whether the navigation offers an area; the root gates with the very same rule. */
export function areaShown(area: Area, can: Can, features: Features): boolean {
  if (area.grant && !can(area.grant)) return false;
  if (area.anyOf && !area.anyOf.some((g) => can(g))) return false;
  if (area.feature && features?.[area.feature] !== true) return false;
  return true;
}

/** The root's gate for an area key. */
export function areaAllowed(key: AreaKey, can: Can, features: Features): boolean {
  return areaShown(areaByKey(key), can, features);
}

export function shownAreas(can: Can, features: Features): AreaKey[] {
  return AREAS.filter((a) => areaShown(a, can, features)).map((a) => a.key);
}

export interface ShownGroup {
  key: AreaGroup["key"];
  label: string | null;
  areas: AreaKey[];
}

/** The shown areas in their groups, each group in the order of AREAS, empty groups left out. */
export function navGroups(shown: readonly AreaKey[]): ShownGroup[] {
  const wanted = new Set(shown);
  const grouped = new Set(GROUPS.flatMap((g) => g.areas));
  const order = (k: AreaKey) => AREAS.findIndex((a) => a.key === k);
  const groups = GROUPS.map((g, i) => {
    const members = g.areas.filter((k) => wanted.has(k));
    // An area in no group joins the first one.
    if (i === 0) members.push(...shown.filter((k) => !grouped.has(k)));
    return { key: g.key, label: g.label, areas: [...new Set(members)].sort((a, b) => order(a) - order(b)) };
  });
  return groups.filter((g) => g.areas.length > 0);
}

/** The order Ctrl+1–9 counts in: group by group, Help last. */
export function navOrder(groups: readonly ShownGroup[]): AreaKey[] {
  return groups.flatMap((g) => g.areas);
}

export interface TabLayout {
  tabs: AreaKey[];
  /** Shown areas left for the More sheet, in their groups. */
  more: ShownGroup[];
}

export function tabLayout(shown: readonly AreaKey[]): TabLayout {
  const wanted = new Set(shown);
  const tabs = TAB_CANDIDATES.filter((k) => wanted.has(k)).slice(0, TAB_SLOTS);
  const rest = shown.filter((k) => !tabs.includes(k));
  return { tabs, more: navGroups(rest) };
}

/** Every navigation item's accessible name, and the rail's hover text. */
export function areaName(area: Pick<Area, "label" | "news">): string {
  const n = area.news;
  if (typeof n !== "number" || !Number.isFinite(n) || n <= 0) return area.label;
  return `${area.label}, ${n > 99 ? "more than 99" : Math.floor(n)} new`;
}

export type ShortcutAction = { kind: "area"; index: number } | { kind: "search" } | { kind: "new-text" };

export interface KeyPress {
  key: string;
  code?: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

export function shortcutFor(e: KeyPress): ShortcutAction | null {
  if (!(e.ctrlKey || e.metaKey) || e.altKey || e.shiftKey) return null;
  // The physical digit row first, so layouts that type symbols there (AZERTY) still work.
  const fromCode = /^Digit([1-9])$/.exec(e.code ?? "");
  const fromKey = /^[1-9]$/.exec(e.key);
  const digit = fromCode ? fromCode[1] : fromKey ? fromKey[0] : null;
  if (digit) return { kind: "area", index: Number(digit) - 1 };
  const k = e.key.toLowerCase();
  if (k === "f" || k === "k") return { kind: "search" };
  if (k === "n") return { kind: "new-text" };
  return null;
}

/** The list kit's search field wraps its box in this class. */
const SEARCH_FIELD = ".search-field";

function accessibleName(el: HTMLInputElement): string {
  const doc = el.ownerDocument;
  const by = el.getAttribute("aria-labelledby");
  if (by) {
    const text = by
      .split(/\s+/)
      .map((id) => doc.getElementById(id)?.textContent ?? "")
      .join(" ")
      .trim();
    if (text) return text;
  }
  const aria = el.getAttribute("aria-label")?.trim();
  if (aria) return aria;
  const labels = el.labels ? Array.from(el.labels) : [];
  const labelled = labels
    .map((l) => l.textContent ?? "")
    .join(" ")
    .trim();
  if (labelled) return labelled;
  return (el.getAttribute("title") ?? el.getAttribute("placeholder") ?? "").trim();
}

function rendered(el: Element): boolean {
  const view = el.ownerDocument.defaultView;
  for (let n: Element | null = el; n; n = n.parentElement) {
    if (n.hasAttribute("hidden")) return false;
    if (view && view.getComputedStyle(n).display === "none") return false;
  }
  return !(el instanceof HTMLInputElement && el.type === "hidden");
}

/** The search box of the list on screen, looked for inside the content area. */
export function findSearchBox(content: ParentNode | null): HTMLInputElement | null {
  if (!content) return null;
  for (const el of Array.from(content.querySelectorAll("input"))) {
    if (el.disabled || el.closest("[inert]") || !rendered(el)) continue;
    const isSearch =
      el.type === "search" || el.closest(SEARCH_FIELD) !== null || /^search/i.test(accessibleName(el));
    if (isSearch) return el;
  }
  return null;
}
