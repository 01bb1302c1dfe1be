import type { BusinessForwarding } from "../state/types.js";
import { HARBOR, LAKESIDE } from "./accounts.js";
import type { Seed } from "./context.js";

const FAX_WHY = "A fax line carries faxes: forwarded to a phone they would be lost.";

const BUSINESS: Record<string, Omit<BusinessForwarding, "state" | "current">> = {
  [HARBOR]: {
    numbers: [
      { e164: "+12395550100", forwardable: true, label: "Main line", why_not: null },
      { e164: "+12395550103", forwardable: true, label: "Dr. Lee's direct line", why_not: null },
      { e164: "+12395550109", forwardable: false, label: "Office fax", why_not: FAX_WHY },
    ],
    destinations: [
      { id: "fd-answering", name: "Coastal Answering Service", e164: "+18005550199" },
      { id: "fd-olivia", name: "Olivia's cell", e164: "+12395550190" },
    ],
  },
  [LAKESIDE]: {
    numbers: [
      { e164: "+13125550100", forwardable: true, label: "Main line", why_not: null },
      { e164: "+13125550145", forwardable: true, label: "Emergency line", why_not: null },
      { e164: "+13125550109", forwardable: false, label: "Office fax", why_not: FAX_WHY },
    ],
    destinations: [{ id: "fd-mike", name: "Mike's cell (on call)", e164: "+13125550192" }],
  },
};

export const seedForwarding: Seed = (state) => {
  for (const [tenant, f] of Object.entries(BUSINESS)) {
    const biz = state.businesses.get(tenant);
    if (!biz) continue;
    biz.forwarding = {
      state: "off",
      current: null,
      numbers: f.numbers.map((n) => ({ ...n })),
      destinations: f.destinations.map((d) => ({ ...d })),
    };
  }
  const harbor = state.businesses.get(HARBOR);
  if (harbor) {
    // the owner set it up once and turned it off again; the number is still there
    harbor.personForwarding["p-olivia"] = {
      state: "off",
      enabled: false,
      destination: "+12395550190",
      detail: null,
    };
  }
  const lakeside = state.businesses.get(LAKESIDE);
  if (lakeside) {
    lakeside.personForwarding["p-mike"] = {
      state: "active",
      enabled: true,
      destination: "+13125550192",
      detail: null,
    };
  }
};
