// What the root holds for the life of the window: the area on screen, the visit counter, the dial
// target, the calendar day and a held telephone link. A plain store, so the root's hand-offs can be
// called (and tested) from outside a component.
import { useSyncExternalStore } from "react";
import { isAreaKey, type AreaKey } from "./areas";
import { setIntent, type OpenIntent } from "./intents";
import { PREF_KEYS, writePref } from "../ui/prefs";
import type { ToastTarget } from "../platform/bridge";
import type { TelTarget } from "../ui/tel";

export interface FrameState {
  area: AreaKey;
  /** Raised whenever an area is opened for something; the screen is rebuilt on each change. */
  visit: number;
  dial: TelTarget | null;
  /** The day Appointments or Rooms asked the Calendar to show; only while the area is `calendar`. */
  calendarDay: string | null;
  /** The last telephone link received and not yet offered. */
  heldLink: string | null;
}

const INITIAL: FrameState = { area: "home", visit: 0, dial: null, calendarDay: null, heldLink: null };

let state: FrameState = INITIAL;
const listeners = new Set<() => void>();

function update(patch: Partial<FrameState>): void {
  const next = { ...state, ...patch };
  if (next.area !== "calendar") next.calendarDay = null;
  state = next;
  for (const fn of [...listeners]) fn();
}

export function frameState(): FrameState {
  return state;
}

export function subscribeFrame(fn: () => void): () => void {
  listeners.add(fn);
  return () => listeners.delete(fn);
}

export function useFrame(): FrameState {
  return useSyncExternalStore(subscribeFrame, frameState, frameState);
}

/** Plain navigation: switch area, no intent, no rebuild. */
export function navigate(area: AreaKey): void {
  if (state.area !== area) update({ area });
}

/** Opens an area for something: every hand-off that opens an area at one item goes through here. */
export function openFor(intent: OpenIntent | null, area: AreaKey): void {
  if (intent?.area === "messages") writePref(PREF_KEYS.messagingMode, intent.mode);
  setIntent(intent);
  update({ area, visit: state.visit + 1 });
}

/** Ctrl+N: a new text, which is a text intent for an empty number. */
export function newText(): void {
  openFor({ area: "messages", mode: "messages", number: "" }, "messages");
}

export function openCalendarDay(day: string): void {
  update({ area: "calendar", calendarDay: day, visit: state.visit + 1 });
}

export function openDial(target: TelTarget): void {
  update({ dial: target });
}

export function closeDial(): void {
  update({ dial: null });
}

/** Each received link replaces the one held. */
export function holdLink(link: string): void {
  update({ heldLink: link });
}

/** Takes the held link out of holding. */
export function releaseLink(): string | null {
  const link = state.heldLink;
  if (link !== null) update({ heldLink: null });
  return link;
}

/** Test hook: back to a fresh window. */
export function resetFrame(): void {
  state = INITIAL;
  for (const fn of [...listeners]) fn();
}

/** Turns a notification's target back into the intent the same Home row would have set. */
export function toIntent(target: ToastTarget | null | undefined): OpenIntent | null {
  if (!target) return null;
  const has = (k: string) => typeof target[k] === "string" && target[k] !== "";
  switch (target.area) {
    case "messages":
      if (target.mode === "chat" && has("threadId"))
        return { area: "messages", mode: "chat", threadId: target.threadId };
      if (target.mode === "messages" && has("number"))
        return { area: "messages", mode: "messages", number: target.number };
      return null;
    case "faxes":
      return has("faxId") ? { area: "faxes", faxId: target.faxId } : null;
    case "calls":
      return has("callId") ? { area: "calls", callId: target.callId } : null;
    case "voicemail":
      // A notification raised by an older version named the message `callId`.
      if (has("voicemailId")) return { area: "voicemail", voicemailId: target.voicemailId };
      return has("callId") ? { area: "voicemail", voicemailId: target.callId } : null;
    default:
      return null;
  }
}

/** The area a notification click opens, or none when the target names nothing we know. */
export function targetArea(target: ToastTarget | null | undefined): AreaKey | null {
  if (!target) return null;
  const intent = toIntent(target);
  if (intent) return intent.area;
  return isAreaKey(target.area) ? target.area : null;
}
