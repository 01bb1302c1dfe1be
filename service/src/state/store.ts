import type { Business, Membership, Person, State, Tenant, User } from "./types.js";

export function emptyState(now: number): State {
  return {
    seededAt: now,
    users: [],
    memberships: [],
    sessions: new Map(),
    mfaTickets: new Map(),
    ssoLogins: new Map(),
    businesses: new Map(),
    uploads: new Map(),
    nextSeq: 5000,
  };
}

export function emptyBusiness(tenant: Tenant): Business {
  return {
    tenant,
    people: [],
    teams: [],
    calls: [],
    liveCalls: [],
    voicemails: [],
    textLines: [],
    textThreads: [],
    textMessages: [],
    chatThreads: [],
    chatMessages: [],
    faxes: [],
    followUps: [],
    contacts: [],
    devices: [],
    hours: {
      configured: false,
      timezone: tenant.timezone,
      weekly: null,
      specialDates: [],
      feed: { url: null, error: null, synced_at: null },
    },
    forwarding: { state: "off", current: null, numbers: [], destinations: [] },
    personForwarding: {},
    greetings: {},
    calendar: { types: [], rooms: [], providers: [], appointments: [], away: [], aiName: "Ava" },
    phoneSystem: {
      configured: false,
      live: null,
      hasUnpublishedChanges: false,
      numbers: [],
      editingWhy: null,
    },
    help: {
      issues: [],
      provider: { published: false, name: "", support_email: "", support_phone: "" },
      diagnosticsPolicy: "",
    },
  };
}

/** A fresh id for a record made at run time ("c5001", "vm5002", …). */
export function newId(state: State, prefix: string): string {
  state.nextSeq += 1;
  return `${prefix}${state.nextSeq}`;
}

export function userById(state: State, id: string): User | undefined {
  return state.users.find((u) => u.id === id);
}

export function userByEmail(state: State, email: string): User | undefined {
  const wanted = email.trim().toLowerCase();
  return state.users.find((u) => u.email.toLowerCase() === wanted);
}

export function membershipsOf(state: State, userId: string): Membership[] {
  return state.memberships.filter((m) => m.userId === userId);
}

export function membershipOf(state: State, userId: string, tenantId: string): Membership | undefined {
  return state.memberships.find((m) => m.userId === userId && m.tenantId === tenantId);
}

export function personById(biz: Business, id: string | null | undefined): Person | undefined {
  return id ? biz.people.find((p) => p.id === id) : undefined;
}

export function personByUser(biz: Business, userId: string): Person | undefined {
  return biz.people.find((p) => p.userId === userId && !p.deleted);
}

export function iso(ms: number): string {
  return new Date(ms).toISOString();
}
