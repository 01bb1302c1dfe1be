import { randomBytes } from "node:crypto";
import { seedHash } from "../identity/passwords.js";
import { emptyBusiness } from "../state/store.js";
import { GRANTS, type Grant, type Person, type State, type Team, type Tenant } from "../state/types.js";
import type { Seed } from "./context.js";

// The demo people, their passwords and second factors. service/README.md documents the same
// values; change both together.

export const HARBOR = "harbor-dental";
export const LAKESIDE = "lakeside-plumbing";

export const DEMO = {
  owner: {
    id: "u-owner",
    email: "owner@demo.velmaro.test",
    username: "owner",
    password: "demo-owner",
    name: "Olivia Owens",
  },
  agent: {
    id: "u-agent",
    email: "agent@demo.velmaro.test",
    username: "agent",
    password: "demo-agent",
    name: "Sam Rivera",
  },
  twostep: {
    id: "u-twostep",
    email: "twostep@demo.velmaro.test",
    username: "twostep",
    password: "demo-twostep",
    name: "Taylor Brooks",
  },
  nobusiness: {
    id: "u-nobusiness",
    email: "nobusiness@demo.velmaro.test",
    username: "nobusiness",
    password: "demo-nobusiness",
    name: "Nora Quinn",
  },
} as const;

/** Base32 (RFC 4648) secret for the two-step person's authenticator app. */
export const TWOSTEP_TOTP_SECRET = "VELMARODEMOTWOSTEPSECRETKEY7Q2ZA";

/** One-use recovery codes of the two-step person, as printed for them. */
export const TWOSTEP_RECOVERY_CODES = [
  "7KQM-2XPD",
  "H4TB-PW3N",
  "9RDF-LC6V",
  "M2JX-8QWE",
  "T5NV-K3HA",
  "Y8PG-4ZRS",
  "C3WL-7MDU",
  "F6XE-9BQT",
];

export const normaliseRecoveryCode = (code: string) => code.replace(/[^0-9A-Za-z]/g, "").toUpperCase();

const AGENT_GRANTS: Grant[] = ["calls.view_own", "messages.view", "contacts.view"];
const FRONT_DESK_GRANTS: Grant[] = [
  "calls.view",
  "calls.originate",
  "messages.view",
  "faxes.view",
  "faxes.send",
  "contacts.view",
  "contacts.edit",
  "calendar.view",
];

const person = (p: Partial<Person> & Pick<Person, "id" | "name" | "extension">): Person => ({
  email: `${p.name.toLowerCase().replace(/[^a-z]+/g, ".")}@demo.velmaro.test`,
  mobile: null,
  userId: null,
  role: "user",
  title: null,
  deleted: false,
  ...p,
});

/** A password made afresh in every process, so no colleague account can be signed in to here. */
const NOBODY_KNOWS = randomBytes(24).toString("base64");

/** Colleagues with a Velmaro account of their own: id, name, username. */
const COLLEAGUES = [
  ["u-priya", "Dr. Priya Lee", "priya.lee"],
  ["u-jordan", "Jordan Kim", "jordan.kim"],
  ["u-casey", "Casey Nguyen", "casey.nguyen"],
  ["u-rosa", "Rosa Alvarez", "rosa.alvarez"],
] as const;

const harbor: Tenant = {
  id: HARBOR,
  name: "Harbor Dental Care",
  brandName: "Bayline Voice",
  status: "active",
  timezone: "America/New_York",
  features: { providers_rooms: true },
  offersIncoming: true,
  offersEvents: true,
  managementMode: "co_managed",
  partner: "Bayline Voice",
  mainNumber: "+12395550100",
};

const lakeside: Tenant = {
  id: LAKESIDE,
  name: "Lakeside Plumbing & Heating",
  brandName: null,
  status: "active",
  timezone: "America/Chicago",
  features: { providers_rooms: false },
  offersIncoming: false,
  offersEvents: false,
  managementMode: "self_managed",
  partner: null,
  mainNumber: "+13125550100",
};

export const seedAccounts: Seed = (state: State) => {
  for (const account of Object.values(DEMO)) {
    state.users.push({
      id: account.id,
      email: account.email,
      username: account.username,
      name: account.name,
      passwordHash: seedHash(account.password),
      disabled: false,
      mfa:
        account.id === DEMO.twostep.id
          ? {
              secret: TWOSTEP_TOTP_SECRET,
              recoveryCodes: TWOSTEP_RECOVERY_CODES.map(normaliseRecoveryCode),
              lastStep: -1,
            }
          : null,
    });
  }

  // Colleagues who chat with the demo people sign in to Velmaro on their own computers: they have
  // accounts, but no password anybody knows, so only the four demo people can sign in here.
  for (const [id, name, username] of COLLEAGUES) {
    state.users.push({
      id,
      email: `${username}@demo.velmaro.test`,
      username,
      name,
      passwordHash: seedHash(NOBODY_KNOWS),
      disabled: false,
      mfa: null,
    });
  }

  const a = emptyBusiness({ ...harbor });
  a.people = [
    person({
      id: "p-olivia",
      name: DEMO.owner.name,
      email: DEMO.owner.email,
      extension: "101",
      userId: DEMO.owner.id,
      role: "owner",
      title: "Practice manager",
      mobile: "+12395550190",
    }),
    person({
      id: "p-sam",
      name: DEMO.agent.name,
      email: DEMO.agent.email,
      extension: "102",
      userId: DEMO.agent.id,
      title: "Receptionist",
    }),
    person({
      id: "p-priya",
      name: "Dr. Priya Lee",
      userId: "u-priya",
      extension: "103",
      role: "admin",
      title: "Dentist",
      mobile: "+12395550191",
    }),
    person({ id: "p-jordan", name: "Jordan Kim", extension: "104", title: "Hygienist", userId: "u-jordan" }),
    person({
      id: "p-casey",
      name: "Casey Nguyen",
      extension: "105",
      role: "frontdesk",
      title: "Billing",
      userId: "u-casey",
    }),
  ];
  a.teams = [
    team("t-front", "Front desk", "600", ["p-olivia", "p-sam", "p-casey"]),
    team("t-billing", "Billing", "601", ["p-casey", "p-olivia"]),
  ];

  const b = emptyBusiness({ ...lakeside });
  b.people = [
    person({
      id: "p-olivia-lk",
      name: DEMO.owner.name,
      email: DEMO.owner.email,
      extension: "201",
      userId: DEMO.owner.id,
      role: "owner",
      title: "Owner",
    }),
    person({
      id: "p-taylor",
      name: DEMO.twostep.name,
      email: DEMO.twostep.email,
      extension: "202",
      userId: DEMO.twostep.id,
      role: "frontdesk",
      title: "Dispatcher",
    }),
    person({ id: "p-mike", name: "Mike Dunn", extension: "203", title: "Plumber", mobile: "+13125550192" }),
    person({
      id: "p-rosa",
      name: "Rosa Alvarez",
      extension: "204",
      title: "Heating technician",
      userId: "u-rosa",
    }),
  ];
  b.teams = [team("t-dispatch", "Dispatch", "700", ["p-taylor", "p-rosa", "p-olivia-lk"])];

  state.businesses.set(HARBOR, a);
  state.businesses.set(LAKESIDE, b);

  state.memberships.push(
    { userId: DEMO.owner.id, tenantId: HARBOR, role: "owner", grants: [...GRANTS], personId: "p-olivia" },
    {
      userId: DEMO.owner.id,
      tenantId: LAKESIDE,
      role: "owner",
      grants: [...GRANTS],
      personId: "p-olivia-lk",
    },
    { userId: DEMO.agent.id, tenantId: HARBOR, role: "user", grants: AGENT_GRANTS, personId: "p-sam" },
    {
      userId: DEMO.twostep.id,
      tenantId: LAKESIDE,
      role: "frontdesk",
      grants: FRONT_DESK_GRANTS,
      personId: "p-taylor",
    },
  );
};

function team(id: string, name: string, extension: string, memberIds: string[]): Team {
  return { id, name, extension, memberIds };
}
