/**
 * Who and when, in words, the same on Home, Calls, Voicemail and Follow-ups; and where a waiting
 * item leads, the same for Home's rows and for a notification's click.
 */
import type { BadgesResponse, Figure, HomeResponse, NeedsItem } from "../../api/live";
import type { AreaKey } from "../areas";
import type { OpenIntent } from "../intents";
import { clock, phone } from "../../ui/format";

/** Digits with the usual separators, optionally after a plus; an extension such as "204" counts. */
export function looksLikeNumber(text: string | null | undefined): boolean {
  return /^[+\d][\d\s().-]*$/.test((text ?? "").trim());
}

/** A name as given, a number in its readable form; a raw E.164 string is never shown. */
export function displayWho(text: string | null | undefined, fallback = "Unknown caller"): string {
  const trimmed = (text ?? "").trim();
  if (trimmed === "") return fallback;
  return looksLikeNumber(trimmed) ? phone(trimmed) : trimmed;
}

const DAY_MS = 86_400_000;

function readTime(iso: string | null | undefined): number | null {
  if (!iso) return null;
  const t = Date.parse(iso);
  return Number.isNaN(t) ? null : t;
}

function localMidnight(t: number): number {
  const d = new Date(t);
  d.setHours(0, 0, 0, 0);
  return d.getTime();
}

/** The time today, "Yesterday", a weekday this week, else a short date. */
export function when(iso: string | null | undefined, now: number = Date.now()): string {
  const t = readTime(iso);
  if (t === null) return "—";
  // Rounded, so the 23- or 25-hour day of a daylight-saving change still counts as one day.
  const days = Math.round((localMidnight(now) - localMidnight(t)) / DAY_MS);
  if (days <= 0) return clock(iso);
  if (days === 1) return "Yesterday";
  if (days <= 6) return new Date(t).toLocaleDateString(undefined, { weekday: "long" });
  return new Date(t).toLocaleDateString(undefined, { month: "short", day: "numeric" });
}

/** The full moment, for the hover text of every `when`. */
export function longWhen(iso: string | null | undefined): string {
  const t = readTime(iso);
  if (t === null) return "Not recorded";
  return new Date(t).toLocaleString(undefined, {
    weekday: "short",
    month: "short",
    day: "numeric",
    hour: "numeric",
    minute: "2-digit",
  });
}

/** Which area and which item a waiting item opens. */
export function destinationFor(
  item: Pick<NeedsItem, "kind" | "id" | "who" | "number">,
  hasVoicemail: boolean,
): OpenIntent {
  const id = String(item.id ?? "");
  switch (item.kind) {
    case "voicemail":
      return hasVoicemail ? { area: "voicemail", callId: id } : { area: "calls", callId: id };
    case "unanswered_call":
      return { area: "calls", callId: id };
    case "message_in":
    case "message_failed":
      // The conversation is keyed by the number; the name is only what the person sees.
      return { area: "messages", mode: "messages", number: item.number ? item.number : (item.who ?? "") };
    case "chat_unread":
      return { area: "messages", mode: "chat", threadId: id };
    case "fax_in":
    case "fax_failed":
      return { area: "faxes", faxId: id };
    default:
      return { area: "calls", callId: id };
  }
}

export type Tone = "err" | "warn" | "info" | "ok" | "neutral";

/** How each kind of waiting item is drawn. */
export const NEEDS_LOOK: Record<string, { icon: string; tone: Tone }> = {
  chat_unread: { icon: "i-team", tone: "info" },
  unanswered_call: { icon: "i-missed", tone: "err" },
  voicemail: { icon: "i-voicemail", tone: "warn" },
  fax_in: { icon: "i-fax", tone: "neutral" },
  fax_failed: { icon: "i-fax", tone: "err" },
  message_in: { icon: "i-message", tone: "info" },
  message_failed: { icon: "i-alert", tone: "err" },
};

const UNKNOWN_LOOK = { icon: "i-alert", tone: "neutral" as Tone };

export function needsLook(kind: string): { icon: string; tone: Tone } {
  return Object.prototype.hasOwnProperty.call(NEEDS_LOOK, kind) ? NEEDS_LOOK[kind] : UNKNOWN_LOOK;
}

/** A row is named when its `who` is somebody, not a number or the service's word for nobody. */
export function isNamed(who: string | null | undefined): boolean {
  const t = (who ?? "").trim();
  return t !== "" && !looksLikeNumber(t) && t !== "Unknown caller" && t !== "Unknown number";
}

export interface Tile {
  label: string;
  /** Shown as the service sent it. */
  value: string;
  sub: string;
  tone?: Tone;
  area?: AreaKey;
}

/** A figure for comparing: a number or numeric text, anything else 0. */
function num(v: Figure): number {
  if (typeof v === "number") return Number.isFinite(v) ? v : 0;
  if (typeof v === "string" && v.trim() !== "") {
    const n = Number(v);
    return Number.isFinite(n) ? n : 0;
  }
  return 0;
}

function shown(v: Figure): string {
  return v === null || v === undefined || v === "" ? "0" : String(v);
}

/** The figures over Needs you: the business's day for an administrator, else the person's own. */
export function homeTiles(
  home: HomeResponse | null | undefined,
  badges: BadgesResponse | null | undefined,
): Tile[] {
  const tiles: Tile[] = [];
  const today = home?.today;
  if (home && today && home.calls_scope !== "own") {
    const unanswered = num(today.unanswered);
    const left = num(today.message_left);
    tiles.push({
      label: "Calls today",
      value: shown(today.calls),
      sub: `${shown(today.received)} received`,
      area: "calls",
    });
    tiles.push({
      label: "Unanswered",
      value: shown(today.unanswered),
      sub: "today",
      tone: unanswered > 0 ? "err" : undefined,
      area: "calls",
    });
    tiles.push({
      label: "Voicemails",
      value: shown(today.message_left),
      sub: "left today",
      tone: left > 0 ? "warn" : undefined,
      area: "voicemail",
    });
  } else if (badges) {
    const can = badges.can ?? {};
    // Deliberately uneven: without a `can` map, Voicemail and Team Chat show and Texts does not.
    if (can.voicemail !== false) {
      tiles.push({
        label: "Voicemail",
        value: shown(badges.voicemail),
        sub: "not heard yet",
        tone: num(badges.voicemail) > 0 ? "warn" : undefined,
        area: "voicemail",
      });
    }
    if (can.sms === true) {
      tiles.push({
        label: "Texts",
        value: shown(badges.sms),
        sub: "waiting for a reply",
        tone: num(badges.sms) > 0 ? "info" : undefined,
        area: "messages",
      });
    }
    if (can.chat !== false) {
      tiles.push({
        label: "Team Chat",
        value: shown(badges.chat),
        sub: "unread conversations",
        tone: num(badges.chat) > 0 ? "info" : undefined,
        area: "messages",
      });
    }
  }
  const phones = home?.phones;
  if (phones) {
    const registered = num(phones.registered);
    const total = num(phones.total);
    const stale = num(phones.not_checked_recently);
    const unseen = num(phones.never_seen);
    let sub = "all online";
    if (stale > 0) sub = `${shown(phones.not_checked_recently)} not checked recently`;
    else if (unseen > 0) sub = `${shown(phones.never_seen)} never registered`;
    else if (registered < total) sub = `${total - registered} offline`;
    tiles.push({
      label: "Phones online",
      value: `${shown(phones.registered)} / ${shown(phones.total)}`,
      sub,
      tone: registered < total ? "warn" : "ok",
      area: "devices",
    });
  }
  return tiles;
}
