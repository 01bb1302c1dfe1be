import type { Routes } from "../http/routes.js";
import { registerChat } from "./chat.js";
import { registerContactFiles } from "./contactfiles.js";
import { registerFaxes } from "./faxes.js";
import { registerFollowUps } from "./followups.js";
import { registerLiveCalls } from "./livecalls.js";
import { registerTexts } from "./texts.js";
import { registerAnalytics } from "./analytics.js";
import { registerCalendar } from "./calendar.js";
import { registerForwarding } from "./forwarding.js";
import { registerGreeting } from "./greeting.js";
import { registerHelp } from "./help.js";
import { registerHours } from "./hours.js";
import { registerPeople } from "./people.js";
import { registerPhones } from "./phones.js";
import { registerSchedule } from "./schedule.js";
import { registerAuth } from "./auth.js";
import { registerCalls } from "./calls.js";
import { registerContacts } from "./contacts.js";
import { registerHealth } from "./health.js";
import { registerIdentity } from "./identity.js";
import { registerLive } from "./live.js";
import { registerSim } from "./sim.js";
import { registerUpdate } from "./update.js";
import { registerVoicemails } from "./voicemails.js";

/** Every route family. A family is one module exporting a function that registers its routes. */
export const ROUTE_FAMILIES: ((routes: Routes) => void)[] = [
  registerHealth,
  registerAuth,
  registerIdentity,
  registerLive,
  registerSim,
  registerUpdate,
  registerCalls,
  registerVoicemails,
  registerContacts,
  registerPhones,
  registerPeople,
  registerHours,
  registerForwarding,
  registerGreeting,
  registerAnalytics,
  registerHelp,
  registerCalendar,
  registerSchedule,
  registerLiveCalls,
  registerTexts,
  registerChat,
  registerFaxes,
  registerFollowUps,
  registerContactFiles,
];
