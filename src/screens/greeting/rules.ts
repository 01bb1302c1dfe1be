import type { GreetingMode, GreetingState, VoicemailGreeting } from "../../api/greeting";

export const GREETING_MAX = 600;

export const GREETING_HEADLINE: Record<GreetingState, string> = {
  active: "Callers hear your greeting",
  applying: "Saving your greeting…",
  failed: "Your greeting was not saved",
  standard: "Callers hear the standard greeting",
};

export type BadgeTone = "ok" | "info" | "error" | "neutral";

export const GREETING_BADGE: Record<GreetingState, BadgeTone> = {
  active: "ok",
  applying: "info",
  failed: "error",
  standard: "neutral",
};

/** The person's unsaved choice, else what is saved. */
export function shownMode(choice: GreetingMode | null, held: VoicemailGreeting): GreetingMode {
  return choice ?? held.mode;
}

/** Words that differ only by surrounding spaces are the same words. */
export function greetingChanged(mode: GreetingMode, words: string, held: VoicemailGreeting): boolean {
  if (mode !== held.mode) return true;
  return mode === "text" && words.trim() !== (held.text ?? "").trim();
}

export function greetingSavable(
  mode: GreetingMode,
  words: string,
  held: VoicemailGreeting,
  running: boolean,
): boolean {
  return !running && greetingChanged(mode, words, held) && (mode === "standard" || words.trim() !== "");
}

/** What Save sends: the trimmed words for own words, none for the standard greeting. */
export function greetingBody(mode: GreetingMode, words: string): { mode: GreetingMode; text: string | null } {
  return { mode, text: mode === "text" ? words.trim() : null };
}

/** A read fills the box only while it is empty, so it never overwrites what is being typed. */
export function fillWords(box: string, held: VoicemailGreeting): string {
  return box === "" && held.text ? held.text : box;
}
