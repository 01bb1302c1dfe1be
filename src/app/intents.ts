import { PREF_KEYS, writePref } from "../ui/prefs";

/** A one-shot "open this item when you get there", from whoever navigates to the screen it belongs to. */
export type OpenIntent =
  | { area: "messages"; mode: "messages"; number: string }
  | { area: "messages"; mode: "chat"; threadId: string }
  | { area: "faxes"; faxId: string }
  | { area: "faxes"; sendTo: string }
  | { area: "calls"; callId: string }
  | { area: "voicemail"; voicemailId: string };

export type IntentArea = OpenIntent["area"];
export type IntentFor<A extends IntentArea> = Extract<OpenIntent, { area: A }>;

// At most one intent waits for the whole window.
let pending: OpenIntent | null = null;

/** Replaces the pending intent (none clears it). */
export function setIntent(intent: OpenIntent | null): void {
  pending = intent;
  // Messaging opens the half its mode key names, so the half that takes the intent must be the one shown.
  if (intent?.area === "messages") writePref(PREF_KEYS.messagingMode, intent.mode);
}

/**
 * The pending intent for `area` when it passes `test`, cleared as it is handed over; otherwise none,
 * and whatever is pending stays for the screen it belongs to.
 */
export function takeIntent<A extends IntentArea>(
  area: A,
  test?: (intent: IntentFor<A>) => boolean,
): IntentFor<A> | null {
  const p = pending;
  if (!p || p.area !== area) return null;
  const mine = p as IntentFor<A>;
  if (test && !test(mine)) return null;
  pending = null;
  return mine;
}

/** The pending intent, left in place. */
export function peekIntent(): OpenIntent | null {
  return pending;
}
