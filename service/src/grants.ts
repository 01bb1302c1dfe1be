import type { Grant } from "./state/types.js";

/** What each grant opens, in the words of a refusal. */
const GRANT_WORDS: Record<Grant, string> = {
  "calls.view": "the business's calls",
  "calls.view_own": "calls",
  "calls.originate": "starting calls from Velmaro",
  "messages.view": "text messages",
  "faxes.view": "faxes",
  "faxes.send": "sending faxes",
  "contacts.view": "contacts",
  "contacts.edit": "changing contacts",
  "devices.view": "phones",
  "people.view": "people",
  "business_hours.view": "business hours",
  "numbers.view": "numbers and forwarding",
  "analytics.view": "analytics",
  "calendar.view": "the calendar",
};

export function grantRefusal(anyOf: Grant[]): string {
  const what = GRANT_WORDS[anyOf[0]] ?? "this";
  return `Your account doesn't have access to ${what} on this business. An owner here can grant it.`;
}
