/** Home's figures and how each kind of waiting item is drawn there. */
import type { BadgesResponse, Figure, HomeResponse } from "../../api/live";
import type { AreaKey } from "../../app/areas";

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
