import type { Person } from "../state/types.js";
import { HARBOR, LAKESIDE } from "./accounts.js";
import type { Seed } from "./context.js";

// People with no sign-in of their own: one without an extension, one with a mailbox only.
const EXTRA: Record<string, Person[]> = {
  [HARBOR]: [
    {
      id: "p-alex",
      name: "Alex Morgan",
      email: "",
      mobile: "+12395550177",
      extension: "",
      userId: null,
      role: "user",
      title: "Dental assistant",
      deleted: false,
    },
    // retired: gone from the account, kept by name on old calls and appointments
    {
      id: "p-reyes",
      name: "Dr. Alan Reyes",
      email: "",
      mobile: null,
      extension: "",
      userId: null,
      role: "user",
      title: "Dentist",
      deleted: true,
    },
  ],
  [LAKESIDE]: [
    {
      id: "p-dana",
      name: "Dana Wells",
      email: "dana.wells@demo.velmaro.test",
      mobile: null,
      extension: "205",
      userId: null,
      role: "user",
      title: "Apprentice",
      deleted: false,
    },
  ],
};

export const seedPeople: Seed = (state) => {
  for (const [tenant, people] of Object.entries(EXTRA)) {
    const biz = state.businesses.get(tenant);
    if (biz) biz.people.push(...people.map((p) => ({ ...p })));
  }
};
