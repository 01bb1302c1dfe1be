import { emptyState } from "../state/store.js";
import type { State } from "../state/types.js";
import { seedAccounts } from "./accounts.js";
import { seedCallHistory } from "./analytics.js";
import { seedCalendar } from "./calendar.js";
import { seedForwarding } from "./forwarding.js";
import { seedGreeting } from "./greeting.js";
import { seedHelp } from "./help.js";
import { seedHours } from "./hours.js";
import { seedLiveCalls } from "./livecalls.js";
import { seedPeople } from "./people.js";
import { seedPhones } from "./phones.js";
import { seedCalls } from "./calls.js";
import { seedChat } from "./chat.js";
import { seedContacts } from "./contacts.js";
import { seedDevices } from "./devices.js";
import { seedFaxes } from "./faxes.js";
import { seedFollowUps } from "./followups.js";
import { seedTexts } from "./texts.js";
import { seedVoicemails } from "./voicemails.js";
import { seedContext, type Seed } from "./context.js";

/** Every family's seed, in order: the accounts and businesses first, since the rest refer to
 * their people. Add a family's seed here. */
export const SEEDS: Seed[] = [
  seedAccounts,
  seedCalls,
  seedVoicemails,
  seedContacts,
  seedTexts,
  seedChat,
  seedFaxes,
  seedDevices,
  // after the calls, voicemails and texts it is built from
  seedFollowUps,
  // administration and scheduling, after everything above so the ids above never move
  seedPeople,
  seedPhones,
  seedHours,
  seedForwarding,
  seedGreeting,
  seedHelp,
  seedCalendar,
  seedCallHistory,
  seedLiveCalls,
];

export function createState(now = Date.now()): State {
  const state = emptyState(now);
  const ctx = seedContext(state, now);
  for (const seed of SEEDS) seed(state, ctx);
  return state;
}
