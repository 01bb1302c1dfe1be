import type { Routes } from "../http/routes.js";

export function registerHealth(r: Routes): void {
  r.open.get("/healthz", (c) => ({ ok: true, seeded_at: new Date(c.app.state.seededAt).toISOString() }));
}
