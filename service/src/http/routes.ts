import type { Ctx, TenantCtx, UserCtx } from "../context.js";
import type { Reply, TAKEN } from "./reply.js";
import { Router, type Method } from "./router.js";

export const API = "/api/desk/v1";

export type Answer = Reply | typeof TAKEN | object;
export type Handler<C> = (c: C) => Answer | Promise<Answer>;

export type Scope = "open" | "api" | "user" | "tenant";

export interface Entry {
  scope: Scope;
  handler: Handler<never>;
}

export interface Verbs<C> {
  get(path: string, handler: Handler<C>): void;
  post(path: string, handler: Handler<C>): void;
  put(path: string, handler: Handler<C>): void;
  patch(path: string, handler: Handler<C>): void;
  delete(path: string, handler: Handler<C>): void;
}

/**
 * Where a route family registers its routes:
 * - `open`: the path as written, no token (health, the update feed, sign-on pages, the simulator);
 * - `api`: under /api/desk/v1, no token (the sign-in routes);
 * - `user`: under /api/desk/v1, a valid token;
 * - `tenant`: under /api/desk/v1/t/{tenant}, a valid token and membership of that business.
 */
export interface Routes {
  open: Verbs<Ctx>;
  api: Verbs<Ctx>;
  user: Verbs<UserCtx>;
  tenant: Verbs<TenantCtx>;
}

export function makeRoutes(router: Router<Entry>): Routes {
  const verbs = <C>(scope: Scope, prefix: string): Verbs<C> => {
    const add = (method: Method) => (path: string, handler: Handler<C>) =>
      router.add(method, prefix + path, { scope, handler: handler as Handler<never> });
    return {
      get: add("GET"),
      post: add("POST"),
      put: add("PUT"),
      patch: add("PATCH"),
      delete: add("DELETE"),
    };
  };
  return {
    open: verbs("open", ""),
    api: verbs("api", API),
    user: verbs("user", API),
    tenant: verbs("tenant", `${API}/t/:tenant`),
  };
}
