/**
 * Which new items become desktop notifications, with which words and which target. The rules keep
 * notifications worth leaving on: nothing old announced as new, nothing said twice, nothing
 * announced that nobody has to act on. They are pure; the live look hands them each look's lists.
 */
import type { Arrival, NeedsItem } from "../../api/live";
import type { ToastTarget } from "../../platform/bridge";
import { destinationFor } from "./destination";
import { displayWho } from "../../ui/format";

/** A failed text is the sender's own doing and a fax is paper: neither has a person waiting. */
export const TOASTED_KINDS: readonly string[] = ["message_in", "chat_unread", "unanswered_call", "voicemail"];

/** What Needs you still announces when the arrivals list already speaks for texts and Team Chat. */
export const NEEDS_ONLY_KINDS: readonly string[] = ["unanswered_call", "voicemail"];

export const MAX_REMEMBERED = 2_000;
export const TOAST_BURST = 3;
export const DEFAULT_WINDOW_MS = 120_000;

export interface Toast {
  title: string;
  body: string;
  target: ToastTarget;
}

export interface Picked<T> {
  announce: T[];
  known: Set<string>;
}

/**
 * The time is part of the key: a Team Chat item is one row per conversation, and a second
 * message in it moves its time and is a second fact.
 */
export function factKey(item: Pick<NeedsItem, "kind" | "id" | "at">): string {
  return `${item.kind}:${item.id}:${item.at ?? ""}`;
}

export function arrivalKey(arrival: Pick<Arrival, "kind" | "id">): string {
  return `${arrival.kind}:${arrival.id}`;
}

/**
 * New Needs-you items of the given kinds. With no remembered set (the business's first look) it
 * only records: a list that may hold a week of items is not news.
 */
export function pickNew(
  known: ReadonlySet<string> | null | undefined,
  items: readonly NeedsItem[],
  kinds: readonly string[],
): Picked<NeedsItem> {
  const next = new Set(known ?? []);
  const announce: NeedsItem[] = [];
  for (const item of items) {
    const key = factKey(item);
    if (next.has(key)) continue;
    next.add(key);
    if (known && kinds.includes(item.kind)) announce.push(item);
  }
  return { announce, known: next };
}

function readTime(iso: string | null | undefined): number {
  return iso ? Date.parse(iso) : NaN;
}

/**
 * New arrivals that are recent by the service's own clock. `now` is the service's `now` in ms
 * (NaN when unreadable); `windowMs` of 0 or less means the default window.
 */
export function pickIncoming(
  known: ReadonlySet<string> | null | undefined,
  arrivals: readonly Arrival[],
  now: number,
  windowMs: number = DEFAULT_WINDOW_MS,
): Picked<Arrival> {
  const reach = Number.isFinite(windowMs) && windowMs > 0 ? windowMs : DEFAULT_WINDOW_MS;
  let next = new Set(known ?? []);
  const announce: Arrival[] = [];
  for (const arrival of arrivals) {
    const key = arrivalKey(arrival);
    if (next.has(key)) continue;
    next.add(key);
    if (!known) continue;
    const at = readTime(arrival.at);
    if (!Number.isFinite(at)) continue;
    if (Number.isFinite(now) && now - at > reach) continue;
    announce.push(arrival);
  }
  // What the service no longer lists is outside its window and cannot come back as news.
  if (next.size > MAX_REMEMBERED) next = new Set(arrivals.map(arrivalKey));
  return { announce, known: next };
}

/** The Needs-you item an arrival would be, so its notification says and opens the same thing. */
export function asNeedsItem(arrival: Arrival): NeedsItem {
  if (arrival.kind === "chat") {
    return {
      kind: "chat_unread",
      id: arrival.thread_id ? arrival.thread_id : arrival.id,
      who: arrival.who,
      detail: arrival.detail,
      at: arrival.at,
    };
  }
  return {
    kind: "message_in",
    id: arrival.id,
    who: arrival.who,
    number: arrival.number,
    detail: arrival.detail,
    at: arrival.at,
  };
}

/** Who first: that decides whether the person looks up. */
export function toastText(item: NeedsItem): { title: string; body: string } {
  // A text from somebody the service cannot name still has a number worth reading.
  const who = displayWho(item.who || item.number);
  const body = item.detail ?? "";
  switch (item.kind) {
    case "message_in":
      return { title: `Text from ${who}`, body };
    case "chat_unread":
      return { title: `Team Chat — ${who}`, body };
    case "voicemail":
      return { title: `Voicemail from ${who}`, body };
    case "unanswered_call":
      return { title: `Unanswered call from ${who}`, body };
    default:
      return { title: who, body };
  }
}

/** What Home's row would open, kept to its text fields so the host can carry it. */
export function toastTarget(item: NeedsItem): ToastTarget {
  const target: ToastTarget = {};
  for (const [key, value] of Object.entries(destinationFor(item, true))) {
    if (typeof value === "string") target[key] = value;
  }
  return target;
}

export function needsToast(item: NeedsItem): Toast {
  return { ...toastText(item), target: toastTarget(item) };
}

export function incomingToast(arrival: Arrival): Toast {
  return needsToast(asNeedsItem(arrival));
}

/** A reconnect after an hour offline raises three notifications, not thirty. */
export function batchToastList(toasts: readonly Toast[]): Toast[] {
  if (toasts.length <= TOAST_BURST) return [...toasts];
  const shown = toasts.slice(0, TOAST_BURST - 1);
  const left = toasts.length - shown.length;
  return [
    ...shown,
    { title: `${left} more need you`, body: "Open Velmaro to see them.", target: { area: "home" } },
  ];
}
