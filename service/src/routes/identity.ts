import type { Routes } from "../http/routes.js";
import { membershipsOf } from "../state/store.js";
import type { BusinessContext, MeAnswer } from "../../../src/api/shapes/identity.js";

/** Who is signed in, their businesses, and one business's context. */
export function registerIdentity(r: Routes): void {
  r.user.get(
    "/me",
    (c) =>
      ({
        user: { id: c.user.id, email: c.user.email, name: c.user.name },
        tenants: membershipsOf(c.app.state, c.user.id).flatMap((m) => {
          const biz = c.app.state.businesses.get(m.tenantId);
          if (!biz) return [];
          const t = biz.tenant;
          return [{ id: t.id, name: t.name, brand: { name: t.brandName }, status: t.status }];
        }),
      }) satisfies MeAnswer,
  );

  r.tenant.get(
    "/context",
    (c) =>
      ({
        tenant: { id: c.tenant.id, name: c.tenant.name, timezone: c.tenant.timezone },
        brand: { name: c.tenant.brandName },
        grants: [...c.member.grants],
        features: { providers_rooms: c.tenant.features.providers_rooms === true },
        person: { id: c.person.id, name: c.person.name, extension: c.person.extension },
        role: c.member.role,
      }) satisfies BusinessContext,
  );
}
