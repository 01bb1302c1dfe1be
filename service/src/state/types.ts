// The stand-in's whole world. One `State` holds everything; each business's data lives in its
// own `Business` bucket so a route never has to filter by tenant and one business can never
// leak into another's answers.

export const GRANTS = [
  "calls.view",
  "calls.view_own",
  "calls.originate",
  "messages.view",
  "faxes.view",
  "faxes.send",
  "contacts.view",
  "contacts.edit",
  "devices.view",
  "people.view",
  "business_hours.view",
  "numbers.view",
  "analytics.view",
  "calendar.view",
] as const;
export type Grant = (typeof GRANTS)[number];

export type EventKind = "messages" | "calls" | "faxes" | "jobs" | "live_calls";

/** Times are ISO strings in records (as the answers carry them); ms only inside rules. */
export type Iso = string;

// ---------------------------------------------------------------- identity

export interface MfaSetup {
  /** base32, RFC 4648, no padding */
  secret: string;
  /** the remaining one-use recovery codes, normalised (letters and digits only, upper case) */
  recoveryCodes: string[];
  /** the highest 30-second step a code was accepted for, so a code works once */
  lastStep: number;
}

export interface User {
  id: string;
  email: string;
  /** a shorter sign-in name accepted in place of the email */
  username: string;
  name: string;
  passwordHash: string;
  disabled: boolean;
  mfa: MfaSetup | null;
}

export interface Session {
  token: string;
  userId: string;
  device: string;
  createdAt: number;
  expiresAt: number;
  revoked: boolean;
}

export interface MfaTicket {
  challenge: string;
  userId: string;
  device: string;
  createdAt: number;
  expiresAt: number;
  failures: number;
  /** used, refused too often, or replaced: a closed ticket never opens again */
  closed: boolean;
}

export interface SsoLogin {
  /** the S256 challenge the browser brought to the start page */
  challenge: string;
  provider: string;
  openedAt: number;
  /** set when the person pressed Continue on the start page */
  userId: string | null;
  continuedAt: number | null;
}

export type Role = "owner" | "admin" | "frontdesk" | "user";

export interface Membership {
  userId: string;
  tenantId: string;
  role: Role;
  grants: Grant[];
  /** the person record this account is in the business (extension, chat identity) */
  personId: string;
}

// ---------------------------------------------------------------- a business

export interface Tenant {
  id: string;
  name: string;
  brandName: string | null;
  status: string;
  timezone: string;
  features: { providers_rooms: boolean };
  /** a business without these answers 404 on `incoming` and `events` */
  offersIncoming: boolean;
  offersEvents: boolean;
  managementMode: string;
  partner: string | null;
  /** the business's own lines, E.164 */
  mainNumber: string;
}

export interface Person {
  id: string;
  name: string;
  email: string;
  mobile: string | null;
  extension: string;
  userId: string | null;
  role: Role;
  title: string | null;
  /** a deleted person keeps their name on old records */
  deleted: boolean;
}

export interface Team {
  id: string;
  name: string;
  extension: string;
  memberIds: string[];
}

// ---------------------------------------------------------------- calls

export type Tone = "ok" | "warn" | "err" | "info" | "ai";

export interface CallClassification {
  direction_label: string;
  outcome_label: string;
  outcome_tone: Tone | string;
  note: string | null;
  arrow: "in" | "out" | "forwarded" | "internal" | string;
  human_answer: "answered" | "unanswered" | string;
  voicemail: "message_left" | null;
  received: boolean;
  evidence: "legacy_unclassified" | null;
  conversation_seconds: number | null;
}

export interface RouteStop {
  title: string;
  detail: string;
  status: "reached" | "passed" | "not_reached" | string;
}

export interface CallRecord {
  id: string;
  startedAt: Iso;
  duration: number | null;
  fromName: string | null;
  fromNumber: string;
  toNumber: string;
  counterparty: { number: string; name: string | null };
  classification: CallClassification;
  outcome: { label: string; tone: Tone | string } | null;
  /** who answered: a person (by id) on a device, or words for an outside answerer */
  answeredBy: { personId: string | null; who: string; device: string } | null;
  /** the person named on an older record */
  legacyPerson: string | null;
  ai: { name: string; state: string } | null;
  reached: string | null;
  /** people whose own call list holds this call */
  personIds: string[];
  callBack: string | null;
  recording: { mediaKey: string; seconds: number } | null;
  recordingAbsence: { title: string; detail: string } | null;
  flaggedAt: Iso | null;
  flagNote: string;
  summary: { text: string; actionItems: string[]; language: string } | null;
  writeupStatus: "none" | "queued" | "working" | "failed" | "done";
  sentiment: { label: string; tone: Tone | string } | null;
  sentimentCurve: number[] | null;
  aiFields: { label: string; value: string }[];
  capturedBy: string | null;
  route: RouteStop[] | null;
  routeUnavailableReason: string | null;
  transcript: string | null;
}

export interface LiveCall {
  id: string;
  state: "ringing" | "connected" | "held" | "parked";
  startedAt: Iso;
  answeredAt: Iso | null;
  parked: { since: Iso; slot: string } | null;
  from: string;
  fromName: string | null;
  to: string;
  extensions: string[];
  direction: "inbound" | "outbound";
}

export interface Voicemail {
  id: string;
  callId: string | null;
  callerName: string | null;
  callerNumber: string | null;
  /** the person whose mailbox it is in */
  personId: string;
  mailbox: string;
  occurredAt: Iso;
  durationSecs: number;
  heard: boolean;
  mediaKey: string | null;
  transcript: string | null;
  transcriptStatus: "ok" | "empty" | "failed" | "off" | "pending";
}

// ---------------------------------------------------------------- texts

export interface TextLineAccess {
  userId: string;
  view: boolean;
  send: boolean;
  manage: boolean;
  /** set for this line by hand, not inherited from a role */
  explicit: boolean;
}

export interface TextLine {
  id: string;
  e164: string;
  label: string;
  /** the person the line belongs to, or null for a shared business line */
  ownerUserId: string | null;
  access: TextLineAccess[];
}

export interface MediaRef {
  /** a key into the media store (an upload id or a generated picture) */
  file: string;
  name: string;
  size: number;
  type: string;
}

export interface TextMessage {
  id: string;
  threadKey: string;
  direction: "in" | "out";
  body: string;
  status: "queued" | "sent" | "delivered" | "undelivered" | "failed" | "received";
  occurredAt: Iso;
  media: MediaRef[];
  recipients: { e164: string; status: string }[];
  error: string | null;
  fromNumber: string;
  sentByUserId: string | null;
  deleted: boolean;
}

export interface TextThread {
  key: string;
  lineId: string;
  /** the far ends, E.164, sorted */
  participants: string[];
  /** when each account last read the thread (user id → ms) */
  readAt: Record<string, number>;
}

export interface Upload {
  id: string;
  ownerUserId: string;
  name: string;
  type: string;
  size: number;
  bytes: Buffer;
  createdAt: number;
}

// ---------------------------------------------------------------- team chat

export interface ChatThread {
  id: string;
  kind: "direct" | "group" | "team";
  name: string | null;
  memberIds: string[];
  teamId: string | null;
  createdAt: Iso;
  /** person id → ms of the last message they have seen */
  readAt: Record<string, number>;
}

export interface ChatMedia {
  uploadId: string;
  name: string;
  type: string;
  size: number;
}

export interface ChatMessage {
  id: string;
  threadId: string;
  authorId: string;
  body: string;
  at: Iso;
  media: ChatMedia[];
  replyToId: string | null;
  reactions: { emoji: string; personIds: string[] }[];
  editedAt: Iso | null;
  deleted: boolean;
}

// ---------------------------------------------------------------- faxes

export interface Fax {
  id: string;
  direction: "in" | "out";
  status: "received" | "sent" | "failed" | "queued" | "sending";
  fromE164: string;
  toE164: string;
  pages: number;
  fileName: string;
  error: string | null;
  occurredAt: Iso;
  /** what the pages say; null once the pages are gone */
  pageText: string[][] | null;
  /** an uploaded PDF sent as is */
  uploadId: string | null;
  /** a received fax stays in Needs you until somebody opens its pages */
  opened: boolean;
  /** a failed fax sent again leaves Needs you */
  resent: boolean;
}

// ---------------------------------------------------------------- follow-ups

export interface FollowUp {
  id: string;
  kind: "call" | "voicemail" | "text";
  /** the call, voicemail or text message the item is about */
  sourceId: string;
  who: string;
  number: string | null;
  detail: string;
  at: Iso;
  status: "open" | "assigned" | "done";
  assigneeUserId: string | null;
  decidedByUserId: string | null;
  decidedAt: Iso | null;
  reopened: boolean;
}

// ---------------------------------------------------------------- contacts

export interface Contact {
  id: string;
  kind: "person" | "business";
  firstName: string;
  lastName: string;
  displayName: string;
  company: string;
  jobTitle: string;
  email: string;
  fax: string;
  address: string;
  note: string;
  tags: string[];
  /** E.164 where it could be read, else as typed; the first is preferred */
  numbers: { label: string; value: string }[];
  /** the account the contact is private to, or null when shared with the company */
  privateToUserId: string | null;
  addedByUserId: string | null;
  addedByName: string | null;
  createdAt: Iso;
  updatedAt: Iso;
  archived: boolean;
}

// ---------------------------------------------------------------- phones

export interface ProgrammableKey {
  index: number;
  area: string;
  type: string;
  value: string;
  label: string;
}

export interface Device {
  id: string;
  label: string;
  vendor: string;
  model: string;
  kind: "desk_phone" | "softphone" | "browser" | "mobile_app" | string;
  platform: string | null;
  personId: string | null;
  extension: string | null;
  macAddress: string | null;
  serialNumber: string | null;
  regStatus: "registered" | "not_registered" | "unknown";
  checkedAt: Iso | null;
  lastOnlineAt: Iso | null;
  lastSeenAt: Iso | null;
  appVersion: string | null;
  modelKnown: boolean;
  /** null when the model's button count is not recorded */
  lineKeys: number | null;
  expansion: number | null;
  keys: ProgrammableKey[];
  keysError: string | null;
  keysSyncedAt: Iso | null;
}

// ---------------------------------------------------------------- hours, forwarding, greeting

export interface WeeklyHours {
  day: number;
  open: boolean;
  from: string;
  to: string;
  break_from: string | null;
  break_to: string | null;
}

export interface SpecialDate {
  date: string;
  until: string | null;
  label: string;
  closed: boolean;
  from: string | null;
  to: string | null;
  repeats: boolean;
  source?: "feed";
}

export interface Hours {
  configured: boolean;
  timezone: string;
  weekly: WeeklyHours[] | null;
  specialDates: SpecialDate[];
  feed: { url: string | null; error: string | null; synced_at: Iso | null };
}

export interface ForwardingDestination {
  id: string;
  name: string;
  e164: string;
}

export interface BusinessForwarding {
  state: "off" | "turning_on" | "unconfirmed" | "on";
  current: { to: string; name: string; since: Iso; until: Iso | null; verified_at: Iso | null } | null;
  numbers: { e164: string; forwardable: boolean; label: string; why_not: string | null }[];
  destinations: ForwardingDestination[];
}

export interface PersonForwarding {
  state: "off" | "applying" | "active" | "failed";
  enabled: boolean;
  destination: string | null;
  detail: string | null;
}

export interface Greeting {
  mode: "standard" | "text";
  text: string | null;
  state: "standard" | "applying" | "active" | "failed";
  detail: string | null;
}

// ---------------------------------------------------------------- scheduling

export interface AppointmentType {
  id: string;
  name: string;
  durationMin: number;
  personIds: string[];
  needsRoom: boolean;
  colour: string;
}

export interface Room {
  id: string;
  name: string;
  kindWords: string;
  bookable: boolean;
  equipment: string[];
  personIds: string[];
}

export interface Appointment {
  id: string;
  typeId: string;
  personId: string;
  roomId: string | null;
  title: string;
  clientName: string;
  clientPhone: string;
  /** local date and time in the business's timezone */
  date: string;
  time: string;
  durationMin: number;
  notes: string;
  status: "booked" | "done" | "no_show" | "cancelled";
  source: "ai" | "pms" | "staff";
  pmsNote: string | null;
}

export interface Provider {
  personId: string;
  title: string;
  specialty: string;
  active: boolean;
  priority: number;
  roomIds: string[];
  hours: string;
  takes: string[];
}

export interface Away {
  personId: string;
  date: string;
  from: string;
  to: string;
  when: string;
}

export interface Calendar {
  types: AppointmentType[];
  rooms: Room[];
  providers: Provider[];
  appointments: Appointment[];
  away: Away[];
  aiName: string;
}

// ---------------------------------------------------------------- help and phone system

export interface PhoneSystem {
  configured: boolean;
  live: { version: number; published_at: Iso } | null;
  hasUnpublishedChanges: boolean;
  numbers: { e164: string; goes_to: string }[];
  editingWhy: string | null;
}

export interface HelpInfo {
  issues: { what: string; why: string }[];
  provider: { published: boolean; name: string; support_email: string; support_phone: string };
  diagnosticsPolicy: string;
}

/** Everything one business holds. Later families fill the collections they own. */
export interface Business {
  tenant: Tenant;
  people: Person[];
  teams: Team[];
  calls: CallRecord[];
  liveCalls: LiveCall[];
  voicemails: Voicemail[];
  textLines: TextLine[];
  textThreads: TextThread[];
  textMessages: TextMessage[];
  chatThreads: ChatThread[];
  chatMessages: ChatMessage[];
  faxes: Fax[];
  followUps: FollowUp[];
  contacts: Contact[];
  devices: Device[];
  hours: Hours;
  forwarding: BusinessForwarding;
  personForwarding: Record<string, PersonForwarding>;
  greetings: Record<string, Greeting>;
  /** the voice greetings are spoken in, once the business has chosen one */
  greetingVoice?: string | null;
  calendar: Calendar;
  phoneSystem: PhoneSystem;
  help: HelpInfo;
}

export interface State {
  /** epoch ms the seed was made at; every seeded time is relative to it */
  seededAt: number;
  users: User[];
  memberships: Membership[];
  sessions: Map<string, Session>;
  mfaTickets: Map<string, MfaTicket>;
  ssoLogins: Map<string, SsoLogin>;
  businesses: Map<string, Business>;
  uploads: Map<string, Upload>;
  /** counter behind `newId`, so ids stay unique across reseeds within a run */
  nextSeq: number;
}
