import type { Business, Contact } from "../state/types.js";
import { DEMO, HARBOR, LAKESIDE } from "./accounts.js";
import { DAY, type Seed, type SeedContext } from "./context.js";
import { CUSTOMERS } from "./customers.js";

interface Extra {
  numbers?: { label: string; value: string }[];
  tags?: string[];
  note?: string;
  jobTitle?: string;
  company?: string;
  email?: string;
  fax?: string;
  address?: string;
  privateTo?: string;
  addedBy?: string;
}

const EXTRAS: Record<string, Record<string, Extra>> = {
  [HARBOR]: {
    "Maria Lopez": {
      numbers: [
        { label: "Work", value: "+12395550143" },
        { label: "Home", value: "+12395550144" },
      ],
      tags: ["patient", "reminders by text"],
      note: "Prefers morning appointments. Nervous about needles.",
      email: "maria.lopez@example.com",
    },
    "Daniel Price": {
      tags: ["patient"],
      jobTitle: "Architect",
      company: "Price & Shaw",
      email: "dprice@example.com",
    },
    "Northside Insurance": {
      tags: ["insurer"],
      fax: "+12395550164",
      address: "400 Bayfront Pkwy, Suite 210, Naples FL 34102",
      note: "Claims line. Ask for Helen.",
    },
    "Gulf Coast Dental Lab": { tags: ["lab", "vendor"], fax: "+12395550186", email: "orders@example.com" },
    "James Okafor": { tags: ["patient"] },
    "Grace Bell": { tags: ["patient", "family plan"], numbers: [{ label: "Mobile", value: "+12395550157" }] },
  },
  [LAKESIDE]: {
    "Brookside Apartments": {
      tags: ["landlord", "key account"],
      note: "Gate code 4471. Ask for the super.",
      fax: "+13125550111",
    },
    "Ann Whitfield": { tags: ["boiler service"], address: "18 Lakeview Ct, Chicago IL 60614" },
    "Midwest Supply Co.": { tags: ["supplier"], email: "orders@example.com" },
  },
};

function contact(
  ctx: SeedContext,
  ageMinutes: number,
  fields: Partial<Contact> & Pick<Contact, "kind" | "numbers">,
): Contact {
  return {
    id: ctx.id("ct"),
    firstName: "",
    lastName: "",
    displayName: "",
    company: "",
    jobTitle: "",
    email: "",
    fax: "",
    address: "",
    note: "",
    tags: [],
    privateToUserId: null,
    addedByUserId: DEMO.owner.id,
    addedByName: DEMO.owner.name,
    createdAt: ctx.ago(ageMinutes),
    updatedAt: ctx.ago(Math.max(0, ageMinutes - 600)),
    archived: false,
    ...fields,
  };
}

function fromName(name: string, kind: "person" | "business") {
  if (kind === "business") return { displayName: name };
  const [firstName, ...rest] = name.split(" ");
  return { firstName, lastName: rest.join(" ") };
}

function seedCustomers(biz: Business, ctx: SeedContext): void {
  CUSTOMERS[biz.tenant.id].forEach((c, i) => {
    if (c.contact === false || !c.name) return;
    const kind = c.kind ?? "person";
    const extra = EXTRAS[biz.tenant.id]?.[c.name] ?? {};
    biz.contacts.push(
      contact(ctx, (60 - i) * DAY, {
        kind,
        ...fromName(c.name, kind),
        company: extra.company ?? (kind === "business" ? "" : (c.company ?? "")),
        jobTitle: extra.jobTitle ?? "",
        email: extra.email ?? "",
        fax: extra.fax ?? "",
        address: extra.address ?? "",
        note: extra.note ?? "",
        tags: extra.tags ?? [],
        numbers: [{ label: "Phone", value: c.number }, ...(extra.numbers ?? [])],
      }),
    );
  });
}

const FIRST = [
  "Alex",
  "Bianca",
  "Carlos",
  "Dana",
  "Elena",
  "Frank",
  "Gwen",
  "Hector",
  "Irene",
  "Jon",
  "Kara",
  "Leo",
  "Mina",
  "Nate",
  "Olga",
  "Pete",
  "Quinn",
  "Rita",
  "Stan",
  "Tina",
  "Umar",
  "Vera",
  "Wes",
  "Xena",
  "Yusuf",
  "Zoe",
];
const LAST = [
  "Adams",
  "Baker",
  "Chen",
  "Diaz",
  "Evans",
  "Fischer",
  "Garcia",
  "Hughes",
  "Ito",
  "Jensen",
  "Kowalski",
  "Larsen",
  "Murphy",
  "Novak",
  "Olsen",
  "Patel",
  "Reyes",
  "Schmidt",
  "Torres",
  "Usman",
  "Vogel",
];
const AREAS = [
  "312",
  "773",
  "872",
  "630",
  "708",
  "847",
  "224",
  "331",
  "779",
  "815",
  "217",
  "309",
  "618",
  "464",
  "630",
  "872",
];

/** Enough customers that the company book passes the 500 a list answer carries. */
function seedMany(biz: Business, ctx: SeedContext, count: number): void {
  for (let i = 0; i < count; i++) {
    const first = FIRST[i % FIRST.length];
    const last = LAST[Math.floor(i / FIRST.length) % LAST.length];
    const area = AREAS[i % AREAS.length];
    const line = String(100 + Math.floor(i / AREAS.length)).padStart(4, "0");
    biz.contacts.push(
      contact(ctx, 400 * DAY - i * 600, {
        kind: "person",
        firstName: first,
        lastName: last,
        numbers: [{ label: "Phone", value: `+1${area}555${line}` }],
        tags: i % 7 === 0 ? ["service plan"] : [],
        note: i % 11 === 0 ? "Annual boiler check in October." : "",
      }),
    );
  }
}

export const seedContacts: Seed = (state, ctx) => {
  const harbor = state.businesses.get(HARBOR);
  if (harbor) {
    seedCustomers(harbor, ctx);
    harbor.contacts.push(
      contact(ctx, 30 * DAY, {
        kind: "person",
        firstName: "Ben",
        lastName: "Owens",
        note: "Olivia's brother; handles the office IT.",
        numbers: [{ label: "Phone", value: "+12395550131" }],
        privateToUserId: DEMO.owner.id,
        tags: ["family"],
      }),
      contact(ctx, 12 * DAY, {
        kind: "person",
        firstName: "Ray",
        lastName: "Dalton",
        jobTitle: "Courier",
        company: "Bay Couriers",
        numbers: [{ label: "Phone", value: "+12395550138" }],
        privateToUserId: DEMO.agent.id,
        addedByUserId: DEMO.agent.id,
        addedByName: DEMO.agent.name,
      }),
      contact(ctx, 7 * DAY, {
        kind: "business",
        displayName: "Naples Imaging Center",
        numbers: [{ label: "Phone", value: "+12395550150" }],
        jobTitle: "",
        company: "",
        tags: ["referrals"],
        addedByUserId: DEMO.agent.id,
        addedByName: DEMO.agent.name,
      }),
    );
  }
  const lakeside = state.businesses.get(LAKESIDE);
  if (lakeside) {
    seedCustomers(lakeside, ctx);
    seedMany(lakeside, ctx, 540);
  }
};
