import type { Device } from "../state/types.js";
import { HARBOR, LAKESIDE } from "./accounts.js";
import { DAY, HOUR, type Seed, type SeedContext } from "./context.js";

interface Row {
  label: string;
  personId: string | null;
  extension: string | null;
  kind?: Device["kind"];
  vendor?: string;
  model?: string;
  reg: Device["regStatus"];
  /** minutes since the service last checked its registration; null = never seen */
  checked: number | null;
  platform?: string;
}

const ROWS: Record<string, Row[]> = {
  [HARBOR]: [
    { label: "Front desk 1", personId: "p-olivia", extension: "101", reg: "registered", checked: 2 },
    { label: "Front desk 2", personId: "p-sam", extension: "102", reg: "registered", checked: 3 },
    { label: "Operatory 1", personId: "p-priya", extension: "103", reg: "not_registered", checked: 4 },
    { label: "Billing office", personId: "p-casey", extension: "105", reg: "registered", checked: 3 * DAY },
    {
      label: "Olivia's iPhone",
      personId: "p-olivia",
      extension: "101",
      kind: "mobile_app",
      vendor: "Velmaro",
      model: "iOS app",
      reg: "registered",
      checked: 30,
      platform: "ios",
    },
  ],
  [LAKESIDE]: [
    { label: "Dispatch desk", personId: "p-taylor", extension: "202", reg: "registered", checked: 5 },
    { label: "Workshop", personId: null, extension: null, reg: "unknown", checked: null },
  ],
};

function device(ctx: SeedContext, row: Row): Device {
  const seen = row.checked === null ? null : ctx.ago(row.checked);
  const desk = (row.kind ?? "desk_phone") === "desk_phone";
  return {
    id: ctx.id("dv"),
    label: row.label,
    vendor: row.vendor ?? "Yealink",
    model: row.model ?? "T54W",
    kind: row.kind ?? "desk_phone",
    platform: row.platform ?? null,
    personId: row.personId,
    extension: row.extension,
    macAddress: desk
      ? `80:5E:C0:${ctx
          .id("")
          .padStart(6, "0")
          .replace(/(\d\d)(\d\d)(\d\d)$/, "$1:$2:$3")}`
      : null,
    serialNumber: null,
    regStatus: row.reg,
    checkedAt: seen,
    lastOnlineAt:
      row.reg === "registered" ? seen : row.checked === null ? null : ctx.ago(row.checked + 6 * HOUR),
    lastSeenAt: seen,
    appVersion: desk ? null : "4.2.1",
    modelKnown: true,
    lineKeys: desk ? 16 : 0,
    expansion: 0,
    keys: [],
    keysError: null,
    keysSyncedAt: desk && seen ? seen : null,
  };
}

export const seedDevices: Seed = (state, ctx) => {
  for (const [tenant, rows] of Object.entries(ROWS)) {
    const biz = state.businesses.get(tenant);
    if (biz) biz.devices = rows.map((row) => device(ctx, row));
  }
};
