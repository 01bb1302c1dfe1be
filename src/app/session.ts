/**
 * The session store: whether somebody is signed in, which business is open and what they may do in
 * it. The three change together, so they live together: the window never shows one business's name
 * over another's data, and an ended token invalidates all of it at once.
 */
import { useSyncExternalStore } from "react";
import {
  DeskClient,
  DeskError,
  OFFLINE_SENTENCE,
  isDeskError,
  sentenceOf,
  type ConnState,
} from "../api/client";
import {
  askSso,
  getMe,
  isMfaAnswer,
  isTokenAnswer,
  login,
  logout,
  verifyLogin,
  type LoginAnswer,
  type MeAnswer,
  type Tenant,
  type TokenAnswer,
  type User,
} from "../api/auth";
import { getContext, type BusinessContext } from "../api/context";
import { bridge as windowBridge, osLabel, type Bridge } from "../platform/bridge";
import { ListenerSet } from "../platform/listeners";
import {
  challengeFor,
  endsCodeStep,
  makeVerifier,
  pollUntilReady,
  resumable,
  ssoAttempt,
  startUrl,
  startsOnPortal,
  type PendingCode,
  type SsoProvider,
} from "./signin-rules";

export type Phase = "starting" | "signed-out" | "picking" | "ready";

export type SignInResult = { kind: "signed-in" } | { kind: "code"; pending: PendingCode };
export type SsoResult = SignInResult | { kind: "cancelled" } | { kind: "timed-out" };

export interface Session {
  phase: Phase;
  client: DeskClient;
  conn: ConnState;
  /** True when the token lives in the operating system's credential store. */
  secureStore: boolean;
  user: User | null;
  tenants: Tenant[];
  tenantId: string | null;
  ctx: BusinessContext | null;
  /** The last error sentence of the password step or of opening a business. */
  error: string | null;
  /** Why the sign-in screen shows when nobody chose it (an ended session). */
  notice: string | null;
  /**
   * While `starting`: why the stored sign-in could not be checked yet (the service unreachable or
   * failing). The store keeps trying; "Opening…" shows this sentence under it, with "Sign out".
   */
  startProblem: string | null;
  /** The business being opened on its own (exactly one business), so no picker flashes meanwhile. */
  opening: string | null;
  signIn(email: string, password: string): Promise<SignInResult>;
  signInWith(provider: SsoProvider, signal: AbortSignal, opened: (url: string) => void): Promise<SsoResult>;
  verifyCode(ticket: PendingCode, code: string): Promise<SignInResult>;
  signOut(): Promise<void>;
  openTenant(id: string): Promise<void>;
  /** Asks whether the open business grants the person `code`; false while none is open. */
  can(code: string): boolean;
  /** Checks the stored sign-in again at once while `starting` is waiting for the service. */
  retryStart(): void;
}

export const APP_VERSION = "0.1.0";
export const SESSION_ENDED_NOTICE =
  "Your session ended, so Velmaro signed you out. Sign in again to carry on.";
export const SIGNED_OUT_TITLE = "Signed out of Velmaro";
export const SIGNED_OUT_BODY = "Open Velmaro to sign in again.";
export const SIGN_IN_FAILED = "Sign-in failed.";
export const OPEN_FAILED = "That business could not be opened.";
const SSO_FAILED = "Sign-in didn't complete. Try again.";

/** Pauses between checks of a stored sign-in the service could not answer for: ~5 s, 15 s, 30 s, then every minute. */
export const START_RETRY_MS = [5_000, 15_000, 30_000, 60_000];

export function startRetryDelay(attempt: number): number {
  return START_RETRY_MS[Math.min(attempt, START_RETRY_MS.length - 1)];
}

/** How a desk session is told apart in the service's list of sessions. */
export function deviceLabel(where: string): string {
  return `Velmaro ${APP_VERSION} (${where})`;
}

/**
 * Only a refusal of the token itself makes a stored sign-in unusable. An unreachable service or a
 * failing one says nothing about the token, and a computer that starts before its network is up
 * must not sign somebody out every morning.
 */
export function startFailureIsTransient(err: unknown): boolean {
  return isDeskError(err) && (err.code === "offline" || err.status >= 500);
}

function readMe(answer: MeAnswer): { user: User; tenants: Tenant[] } {
  const raw = (answer ?? {}) as Partial<MeAnswer>;
  const text = (v: unknown) => (typeof v === "string" ? v : "");
  const user = { email: text(raw.user?.email), name: text(raw.user?.name) };
  const tenants = (Array.isArray(raw.tenants) ? raw.tenants : [])
    .filter((t): t is Tenant => !!t && typeof t === "object" && typeof t.id === "string" && t.id !== "")
    .map((t) => ({
      id: t.id,
      name: text(t.name) || t.id,
      brand: { name: typeof t.brand?.name === "string" && t.brand.name.trim() !== "" ? t.brand.name : null },
      status: text(t.status) || "active",
    }));
  return { user, tenants };
}

function readContext(answer: BusinessContext): BusinessContext {
  const raw = (answer ?? {}) as Partial<BusinessContext>;
  return {
    tenant: { name: typeof raw.tenant?.name === "string" ? raw.tenant.name : "" },
    brand: {
      name: typeof raw.brand?.name === "string" && raw.brand.name.trim() !== "" ? raw.brand.name : null,
    },
    grants: Array.isArray(raw.grants) ? raw.grants.filter((g): g is string => typeof g === "string") : [],
    features: raw.features && typeof raw.features === "object" ? raw.features : {},
  };
}

export interface SessionOptions {
  bridge?: Bridge;
  /** Where focus is listened for to retry a waiting start at once. */
  focusTarget?: Pick<EventTarget, "addEventListener" | "removeEventListener"> | null;
}

export interface SessionStore {
  getSnapshot(): Session;
  subscribe(fn: () => void): () => void;
  /** Called with the new business id (or null) whenever the open business changes. */
  onTenantChange(fn: (tenantId: string | null) => void): () => void;
  /** Restores the stored sign-in; runs once per store however often it is asked. */
  restore(): Promise<void>;
}

type Fields = Omit<Session, "client" | "secureStore" | OperationNames>;
type OperationNames =
  "signIn" | "signInWith" | "verifyCode" | "signOut" | "openTenant" | "can" | "retryStart";

export function createSessionStore(portalOrigin: string, options: SessionOptions = {}): SessionStore {
  const bridge = options.bridge ?? windowBridge;
  const focusTarget = options.focusTarget === undefined ? (globalThis.window ?? null) : options.focusTarget;
  const client = new DeskClient(portalOrigin);
  const changes = new ListenerSet<void>();
  const tenantChanges = new ListenerSet<string | null>();

  let fields: Fields = {
    phase: "starting",
    conn: client.connection,
    user: null,
    tenants: [],
    tenantId: null,
    ctx: null,
    error: null,
    notice: null,
    startProblem: null,
    opening: null,
  };

  // Anything asynchronous notes the epoch it began in; signing in or out starts a new one, so a
  // late answer from before can never land in the new session.
  let epoch = 0;
  let lastTicket: PendingCode | null = null;
  let signOutRequested = false;
  let restoring: Promise<void> | null = null;
  let device: Promise<string> | null = null;
  let stopRetrying: () => void = () => {};

  const operations = {
    signIn,
    signInWith,
    verifyCode,
    signOut,
    openTenant,
    retryStart: () => retryNow(),
    can(code: string): boolean {
      return fields.phase === "ready" && !!fields.ctx && fields.ctx.grants.includes(code);
    },
  };

  let snapshot = build();

  function build(): Session {
    return { ...fields, client, secureStore: bridge.credentials.secure, ...operations };
  }

  function update(patch: Partial<Fields>): void {
    const before = fields;
    fields = { ...fields, ...patch };
    snapshot = build();
    if (fields.phase === "signed-out" && before.phase !== "signed-out") {
      bridge.tray.setConnection("signed-out").catch(ignore);
    }
    changes.emit();
    if (fields.tenantId !== before.tenantId) tenantChanges.emit(fields.tenantId);
  }

  const signedOutFields: Partial<Fields> = {
    phase: "signed-out",
    user: null,
    tenants: [],
    tenantId: null,
    ctx: null,
    startProblem: null,
    opening: null,
  };

  client.onConnection((conn) => {
    update({ conn });
    if (conn !== "signed-out" || signOutRequested) return;
    if (fields.phase === "picking" || fields.phase === "ready") endedUnderneath();
  });

  /** A 401 anywhere while signed in: once per ended session, because the phase leaves picking and ready. */
  function endedUnderneath(): void {
    epoch++;
    lastTicket = null;
    bridge.credentials.clear().catch(ignore);
    update({ ...signedOutFields, notice: SESSION_ENDED_NOTICE, error: null });
    announceEnded();
  }

  function announceEnded(): void {
    // Raised whatever the notification preference: a window hidden in the tray is exactly when
    // nobody would otherwise learn that notifications have stopped.
    bridge.notify.show(SIGNED_OUT_TITLE, SIGNED_OUT_BODY).catch(ignore);
  }

  function deviceName(): Promise<string> {
    device ??= (async () => {
      if (bridge.platform() !== "host") return deviceLabel("browser");
      try {
        return deviceLabel(osLabel((await bridge.systemInfo()).os) || "desktop");
      } catch {
        return deviceLabel("desktop");
      }
    })();
    return device;
  }

  // ---- restoring at start ----

  function restore(): Promise<void> {
    restoring ??= runRestore();
    return restoring;
  }

  async function runRestore(): Promise<void> {
    const began = epoch;
    let token = "";
    try {
      token = (await bridge.credentials.load())?.token ?? "";
    } catch {
      // A refused load is treated as no credential.
    }
    if (began !== epoch) return;
    if (!token) {
      update({ ...signedOutFields });
      return;
    }
    client.setToken(token);
    await checkStored(began, 0);
  }

  let checking = false;
  let retryNow: () => void = () => {};

  async function checkStored(began: number, attempt: number): Promise<void> {
    checking = true;
    let me: MeAnswer;
    try {
      me = await getMe(client);
    } catch (err) {
      checking = false;
      if (began !== epoch) return;
      if (startFailureIsTransient(err)) {
        update({ startProblem: sentenceOf(err, OFFLINE_SENTENCE) });
        waitAndRetry(began, attempt);
        return;
      }
      stopRetrying();
      const refused = isDeskError(err) && err.status === 401;
      bridge.credentials.clear().catch(ignore);
      client.setToken(null);
      update({ ...signedOutFields, notice: refused ? SESSION_ENDED_NOTICE : null });
      if (refused) announceEnded();
      return;
    }
    checking = false;
    if (began !== epoch) return;
    stopRetrying();
    enterPicking(readMe(me));
  }

  function waitAndRetry(began: number, attempt: number): void {
    stopRetrying();
    const again = () => {
      if (checking || began !== epoch || fields.phase !== "starting") return;
      stopRetrying();
      void checkStored(began, attempt + 1);
    };
    const timer = setTimeout(again, startRetryDelay(attempt));
    focusTarget?.addEventListener("focus", again);
    retryNow = again;
    stopRetrying = () => {
      clearTimeout(timer);
      focusTarget?.removeEventListener("focus", again);
      retryNow = () => {};
      stopRetrying = () => {};
    };
  }

  // ---- signing in ----

  function enterPicking({ user, tenants }: { user: User; tenants: Tenant[] }): void {
    const only = tenants.length === 1 ? tenants[0].id : null;
    update({ phase: "picking", user, tenants, tenantId: null, ctx: null, startProblem: null, opening: only });
    // Exactly one business opens without asking.
    if (only) void openTenant(only);
  }

  /** Gives the token to the client, keeps it, and asks who signed in. Undone whole if any step fails. */
  async function finish(answer: TokenAnswer): Promise<void> {
    const began = ++epoch;
    stopRetrying();
    lastTicket = null;
    signOutRequested = false;
    update({ notice: null });
    client.setToken(answer.token);
    const stillOurs = () => {
      if (began !== epoch) throw new DeskError("aborted", "The request was cancelled.");
    };
    let me: MeAnswer;
    try {
      await bridge.credentials.save({
        token: answer.token,
        expiresAt: typeof answer.expires_at === "string" ? answer.expires_at : "",
        account: typeof answer.user?.email === "string" ? answer.user.email : "",
      });
      stillOurs();
      me = await getMe(client);
      stillOurs();
    } catch (err) {
      // A sign-in that failed half-way must never come back signed in at the next start. When a
      // sign-out overtook it, its save may have landed after the sign-out's clear: clear again.
      // When another sign-in overtook it, that one's credential is left alone.
      if (client.token === answer.token) client.setToken(null);
      if (client.token === null) bridge.credentials.clear().catch(ignore);
      throw err;
    }
    enterPicking(readMe(me));
  }

  async function landWith(answer: LoginAnswer, account: string): Promise<SignInResult> {
    if (isTokenAnswer(answer)) {
      await finish(answer);
      return { kind: "signed-in" };
    }
    if (isMfaAnswer(answer)) {
      const pending = {
        challenge: answer.mfa.challenge,
        expiresAt: String(answer.mfa.expires_at ?? ""),
        account,
      };
      return { kind: "code", pending };
    }
    throw new DeskError("upstream_failed", SIGN_IN_FAILED, 200);
  }

  async function signIn(email: string, password: string): Promise<SignInResult> {
    update({ error: null });
    const account = email.trim().toLowerCase();
    try {
      const answer = await login(client, email, password, await deviceName());
      const result = await landWith(answer, account);
      if (result.kind === "code") lastTicket = result.pending;
      return result;
    } catch (err) {
      if (isDeskError(err) && err.extra.reason === "mfa_wait") {
        const again = resumable(lastTicket, email, Date.now());
        if (again) return { kind: "code", pending: again };
      }
      update({ error: sentenceOf(err, SIGN_IN_FAILED) });
      throw err;
    }
  }

  async function verifyCode(ticket: PendingCode, code: string): Promise<SignInResult> {
    update({ error: null });
    let answer: LoginAnswer;
    try {
      answer = await verifyLogin(client, ticket.challenge, code, await deviceName());
    } catch (err) {
      // A ticket the service has ended must not be offered again on the next password step: the
      // code screen would come back for a ticket that can only be refused, round and round.
      if (isDeskError(err) && endsCodeStep(err.extra.reason) && lastTicket?.challenge === ticket.challenge) {
        lastTicket = null;
      }
      throw err;
    }
    if (!isTokenAnswer(answer))
      throw new DeskError("upstream_failed", "That code could not be checked.", 200);
    await finish(answer);
    return { kind: "signed-in" };
  }

  async function signInWith(
    provider: SsoProvider,
    signal: AbortSignal,
    opened: (url: string) => void,
  ): Promise<SsoResult> {
    update({ error: null });
    // Only the portal's own pages: a provider's password is typed only in the person's own browser.
    if (!startsOnPortal(provider, client.baseUrl)) {
      throw new DeskError("invalid_path", "That link does not point at Velmaro, so it was not opened.");
    }
    const verifier = makeVerifier();
    const url = startUrl(provider, await challengeFor(verifier));
    if (signal.aborted) return { kind: "cancelled" };
    if (!(await bridge.openExternal(url))) throw new DeskError("not_opened", SSO_FAILED);
    opened(url);
    const device = await deviceName();
    const outcome = await pollUntilReady(
      ssoAttempt(() => askSso(client, verifier, device, { signal })),
      signal,
    );
    if (outcome.kind !== "done") return outcome;
    // A ticket from the browser cannot be resumed later: it was proved for no typed account.
    return landWith(outcome.value, "");
  }

  // ---- signing out and opening a business ----

  async function signOut(): Promise<void> {
    signOutRequested = true;
    epoch++;
    stopRetrying();
    lastTicket = null;
    const captured = client.token;
    // Forget locally first, so a computer somebody signed out of never comes back signed in,
    // reachable service or not; then tell the service, without waiting for it.
    const cleared = bridge.credentials.clear().catch(ignore);
    client.setToken(null);
    update({ ...signedOutFields, notice: null, error: null });
    if (captured) logout(client, { bearer: captured }).catch(ignore);
    await cleared;
  }

  async function openTenant(id: string): Promise<void> {
    if (fields.phase !== "picking") return;
    const began = epoch;
    update({ error: null });
    try {
      const ctx = readContext(await getContext(client, id));
      if (began !== epoch || fields.phase !== "picking") return;
      update({ phase: "ready", tenantId: id, ctx, opening: null });
    } catch (err) {
      if (began !== epoch || fields.phase !== "picking") return;
      update({ error: sentenceOf(err, OPEN_FAILED), opening: null });
    }
  }

  return {
    getSnapshot: () => snapshot,
    subscribe: (fn) => changes.add(fn),
    onTenantChange: (fn) => tenantChanges.add(fn),
    restore,
  };
}

function ignore(): void {}

// ---- the window's one store ----

let current: SessionStore | null = null;

/** Creates the window's session store with the portal origin and starts restoring the stored sign-in. */
export function createSession(portalOrigin: string, options?: SessionOptions): SessionStore {
  current = createSessionStore(portalOrigin, options);
  void current.restore();
  return current;
}

function store(): SessionStore {
  if (!current) throw new Error("The session store has not been created yet (createSession).");
  return current;
}

export function getSession(): Session {
  return store().getSnapshot();
}

export function subscribeSession(fn: () => void): () => void {
  return store().subscribe(fn);
}

/** Shared stores clear what they show here, before asking anything of the new business. */
export function onTenantChange(fn: (tenantId: string | null) => void): () => void {
  return store().onTenantChange(fn);
}

export function useSession(): Session {
  return useSyncExternalStore(subscribeSession, getSession, getSession);
}
