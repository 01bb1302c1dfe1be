/**
 * The answer of the greeting routes. Type-only and free of imports, so the stand-in service answers
 * with `satisfies` this very type and the compiler checks both sides of the contract.
 */

export type GreetingMode = "standard" | "text";

/** `standard`, `applying` (being put on the phone system), `active` (own words play), `failed`. */
export type GreetingState = "standard" | "applying" | "active" | "failed";

export interface VoicemailGreeting {
  extensionId: string;
  extension: string;
  mode: GreetingMode;
  /** The saved words, when any. */
  text: string | null;
  state: GreetingState;
  /** Why it failed, or a note. */
  detail?: string | null;
  /** Whether the business has chosen a voice; without one, own words cannot be chosen. */
  voiceReady: boolean;
}
