import type { IncomingMessage, ServerResponse } from "node:http";
import type { EventBus, Scheduler } from "./bus.js";
import type { FormData } from "./http/body.js";
import type { MediaStore } from "./media/store.js";
import type {
  Business,
  EventKind,
  Grant,
  Membership,
  Person,
  Session,
  State,
  Tenant,
  User,
} from "./state/types.js";

export interface ServiceOptions {
  port: number;
  host: string;
  quiet: boolean;
  demo: boolean;
  /** where generated media (recordings, voicemails) are kept */
  dataDir: string;
  /** a folder holding release.json and the files it names, for the update feed */
  releaseDir: string | null;
  /** between comment lines on the event stream */
  heartbeatMs: number;
}

/** What every route can reach. `state` is replaced whole by a reseed. */
export interface App {
  state: State;
  readonly bus: EventBus;
  readonly scheduler: Scheduler;
  readonly media: MediaStore;
  readonly options: ServiceOptions;
  log(line: string): void;
  reseed(): void;
}

export interface Ctx {
  app: App;
  req: IncomingMessage;
  res: ServerResponse;
  url: URL;
  params: Record<string, string>;
  query: URLSearchParams;
  /** when the request arrived (epoch ms) */
  now: number;
  /** the JSON body (an object; an empty body is {}) */
  json(): Promise<Record<string, unknown>>;
  /** a multipart body */
  form(): Promise<FormData>;
  /** the address this service is reached at, for links it hands out */
  origin: string;
}

export interface UserCtx extends Ctx {
  session: Session;
  user: User;
}

export interface TenantCtx extends UserCtx {
  biz: Business;
  tenant: Tenant;
  member: Membership;
  /** the signed-in account's person record in this business */
  person: Person;
  can(grant: Grant): boolean;
  /** refuses with 403 `permission_denied` unless one of the grants is held */
  require(...anyOf: Grant[]): void;
  /** tells this business's open event streams that something changed */
  emit(...kinds: EventKind[]): void;
}
