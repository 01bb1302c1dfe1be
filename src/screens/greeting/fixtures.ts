// The greeting as the service sends it, for the tests of this folder.
import type { VoicemailGreeting } from "../../api/greeting";

export const WORDS = "Hi, you've reached Sam at Harbor Dental Care. Please leave a message after the tone.";

export const greeting = (over: Partial<VoicemailGreeting> = {}): VoicemailGreeting => ({
  extensionId: "ext-102",
  extension: "102",
  mode: "standard",
  text: null,
  state: "standard",
  detail: null,
  voiceReady: true,
  ...over,
});
