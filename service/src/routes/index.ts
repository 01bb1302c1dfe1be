import type { Routes } from "../http/routes.js";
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
];
