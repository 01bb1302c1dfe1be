import { findModel } from "../model/phones.js";
import type { Business, Device, ProgrammableKey } from "../state/types.js";
import { HARBOR, LAKESIDE } from "./accounts.js";
import { DAY, HOUR, type Seed, type SeedContext } from "./context.js";

// Phones beyond the few Home counts: every kind, every registration state, a model whose button
// count is unknown, a spare, a button change the phone system refused, and programmable buttons.

type Extra = Partial<Device> & Pick<Device, "label" | "kind" | "vendor" | "model" | "regStatus">;

const EXTRA: Record<string, (ctx: SeedContext) => Extra[]> = {
  [HARBOR]: (ctx) => [
    {
      label: "Operatory 2",
      kind: "desk_phone",
      vendor: "poly",
      model: "VVX 250",
      personId: "p-jordan",
      extension: "104",
      serialNumber: "0004F2E81C7A",
      regStatus: "registered",
      checkedAt: ctx.ago(6),
      lastOnlineAt: ctx.ago(6),
      lastSeenAt: ctx.ago(3 * HOUR),
    },
    {
      label: "Sam's laptop",
      kind: "softphone",
      vendor: "velmaro",
      model: "Desktop app",
      platform: "desktop",
      personId: "p-sam",
      extension: "102",
      appVersion: "4.2.1",
      regStatus: "not_registered",
      checkedAt: ctx.ago(10),
      lastOnlineAt: ctx.ago(18 * HOUR),
      lastSeenAt: ctx.ago(18 * HOUR),
    },
    {
      label: "Casey's browser",
      kind: "browser",
      vendor: "velmaro",
      model: "Web phone",
      platform: "web",
      personId: "p-casey",
      extension: "105",
      appVersion: "web",
      regStatus: "registered",
      checkedAt: ctx.ago(1),
      lastOnlineAt: ctx.ago(1),
      lastSeenAt: ctx.ago(1),
    },
    {
      label: "Fax adapter",
      kind: "desk_phone",
      vendor: "grandstream",
      model: "HT802",
      regStatus: "registered",
      checkedAt: ctx.ago(12),
      lastOnlineAt: ctx.ago(12),
      lastSeenAt: ctx.ago(2 * DAY),
    },
    {
      label: "Old lobby phone",
      kind: "desk_phone",
      vendor: "cisco",
      model: "SPA525G2",
      regStatus: "not_registered",
      checkedAt: ctx.ago(15),
      lastOnlineAt: ctx.ago(20 * DAY),
      lastSeenAt: null,
    },
    {
      label: "Conference room",
      kind: "desk_phone",
      vendor: "acme",
      model: "CP-9000",
      regStatus: "unknown",
      checkedAt: null,
      lastOnlineAt: null,
      lastSeenAt: null,
    },
  ],
  [LAKESIDE]: (ctx) => [
    {
      label: "Mike's phone",
      kind: "mobile_app",
      vendor: "velmaro",
      model: "Android app",
      platform: "android",
      personId: "p-mike",
      extension: "203",
      appVersion: "4.1.0",
      regStatus: "registered",
      checkedAt: ctx.ago(8),
      lastOnlineAt: ctx.ago(8),
      lastSeenAt: ctx.ago(8),
    },
    {
      label: "Van tablet",
      kind: "mobile_app",
      vendor: "velmaro",
      model: "iOS app",
      platform: "ios",
      personId: "p-olivia-lk",
      extension: "201",
      appVersion: "4.2.1",
      regStatus: "unknown",
      checkedAt: ctx.ago(3 * DAY),
      lastOnlineAt: ctx.ago(3 * DAY),
      lastSeenAt: ctx.ago(3 * DAY),
    },
  ],
};

function extra(ctx: SeedContext, e: Extra): Device {
  return {
    id: ctx.id("dv"),
    platform: null,
    personId: null,
    extension: null,
    macAddress: null,
    serialNumber: null,
    checkedAt: null,
    lastOnlineAt: null,
    lastSeenAt: null,
    appVersion: null,
    modelKnown: false,
    lineKeys: 0,
    expansion: null,
    keys: [],
    keysError: null,
    keysSyncedAt: null,
    ...e,
  };
}

let macSeq = 0x1a4b00;

function nextMac(): string {
  macSeq += 0x11;
  const hex = macSeq.toString(16).toUpperCase().padStart(6, "0");
  return `80:5E:C0:${hex.slice(0, 2)}:${hex.slice(2, 4)}:${hex.slice(4, 6)}`;
}

/** Buttons a front-desk phone would carry: its line, the colleagues it watches, a few speed dials. */
function keysFor(biz: Business, d: Device): ProgrammableKey[] {
  if (!d.extension || !d.lineKeys) return [];
  const keys: ProgrammableKey[] = [
    { index: 1, area: "main", type: "line", value: d.extension, label: d.extension },
  ];
  const others = biz.people.filter((p) => p.extension && p.extension !== d.extension).slice(0, 3);
  others.forEach((p, i) => {
    if (i + 2 <= d.lineKeys!) {
      keys.push({ index: i + 2, area: "main", type: "blf", value: p.extension, label: p.name.split(" ")[0] });
    }
  });
  if (d.lineKeys >= 6) {
    keys.push({ index: 5, area: "main", type: "park", value: "701", label: "Park 1" });
    keys.push({ index: 6, area: "main", type: "speed_dial", value: "+12395550186", label: "Dental lab" });
  }
  if (d.expansion)
    keys.push({ index: 1, area: "expansion", type: "speed_dial", value: "+18005550199", label: "Answering" });
  return keys;
}

export const seedPhones: Seed = (state, ctx) => {
  macSeq = 0x1a4b00;
  for (const [tenant, make] of Object.entries(EXTRA)) {
    const biz = state.businesses.get(tenant);
    if (!biz) continue;
    biz.devices.push(...make(ctx).map((e) => extra(ctx, e)));
    for (const d of biz.devices) {
      d.vendor = d.vendor.toLowerCase();
      const known = findModel(d.vendor, d.model);
      d.modelKnown = !!known && d.kind === "desk_phone";
      if (d.kind === "desk_phone") {
        d.lineKeys = known ? known.line_keys : null;
        d.expansion = known?.expansion ? (d.label === "Front desk 1" ? 20 : 0) : null;
        d.macAddress ??= nextMac();
      } else {
        d.lineKeys = 0;
        d.expansion = null;
      }
      if (d.keys.length === 0) d.keys = keysFor(biz, d);
      d.keysSyncedAt = d.keys.length > 0 ? (d.lastSeenAt ?? d.checkedAt) : null;
    }
    // the phone system refused the last change to one phone's buttons
    const refused = biz.devices.find((d) => d.label === "Billing office");
    if (refused) {
      refused.keysError = "The phone system refused key 4: extension 199 is not on this account.";
      refused.keysSyncedAt = null;
    }
  }
};
