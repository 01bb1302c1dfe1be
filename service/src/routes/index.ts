import type { Routes } from "../http/routes.js";
import { registerHealth } from "./health.js";
import { registerIdentity } from "./identity.js";

/** Every route family. A family is one module exporting a function that registers its routes. */
export const ROUTE_FAMILIES: ((routes: Routes) => void)[] = [registerHealth, registerIdentity];
