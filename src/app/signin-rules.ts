/**
 * The step rules of signing in: what a typed code becomes, when a button is live, which refusal
 * sends somebody back to the password, which providers are drawn and when the asking stops.
 * Plain functions, so they work without a window; the service alone decides whether a code is right.
 */
import { DeskError, isDeskError } from "../api/client";
import { isMfaAnswer, isPendingAnswer, isTokenAnswer, type LoginAnswer, type SsoAnswer } from "../api/auth";

/** A code step in progress. `challenge` is the service's ticket, not a credential on its own. */
export interface PendingCode {
  challenge: string;
  /** ISO time the ticket dies. */
  expiresAt: string;
  /** The account the password was proved for, trimmed and lower-cased; empty for a browser sign-in. */
  account: string;
}

export type CodeMode = "totp" | "recovery";

export interface SsoProvider {
  id: string;
  /** The button's words, such as "Continue with Google". */
  label: string;
  /** The provider's start page on the portal, ending in `challenge=`. */
  start: string;
}

export const SSO_POLL_MS = 2_000;
export const SSO_TIMEOUT_MS = 600_000;
export const SSO_START_GRACE_MS = 120_000;
export const RESUME_MARGIN_MS = 15_000;
export const VERIFIER_BYTES = 32;

const TOTP_LENGTH = 6;
const RECOVERY_MAX = 40;
const RECOVERY_MIN_SIGNIFICANT = 8;

export function cleanCode(raw: string, mode: CodeMode): string {
  if (mode === "totp") return raw.replace(/\D/g, "").slice(0, TOTP_LENGTH);
  return raw.trim().toUpperCase().slice(0, RECOVERY_MAX);
}

/** Decides only whether Verify is live. */
export function codeReady(code: string, mode: CodeMode): boolean {
  if (mode === "totp") return /^\d{6}$/.test(code);
  return code.replace(/[^A-Za-z0-9]/g, "").length >= RECOVERY_MIN_SIGNIFICANT;
}

/** The ticket is gone and only a password can mint another. */
export function endsCodeStep(reason: unknown): boolean {
  return reason === "expired" || reason === "too_many";
}

/**
 * The service mints at most one ticket a minute per account, so a second password within that
 * minute may bring back the ticket remembered from the first, while it still has time left.
 */
export function resumable(ticket: PendingCode | null, typedAccount: string, now: number): PendingCode | null {
  if (!ticket || ticket.account === "") return null;
  if (ticket.account !== typedAccount.trim().toLowerCase()) return null;
  const expires = Date.parse(ticket.expiresAt);
  if (Number.isNaN(expires)) return null;
  return expires - now > RESUME_MARGIN_MS ? ticket : null;
}

/** The providers worth a button, in the service's order; anything malformed is left out. */
export function readProviders(answer: unknown): SsoProvider[] {
  const list =
    answer && typeof answer === "object" ? (answer as { providers?: unknown }).providers : undefined;
  if (!Array.isArray(list)) return [];
  const seen = new Set<string>();
  const kept: SsoProvider[] = [];
  for (const entry of list) {
    if (!entry || typeof entry !== "object") continue;
    const { id, label, start } = entry as Record<string, unknown>;
    if (typeof id !== "string" || !/^[a-z]{2,20}$/.test(id) || seen.has(id)) continue;
    if (typeof label !== "string" || label.trim() === "") continue;
    if (typeof start !== "string" || !start.endsWith("challenge=") || !isWebAddress(start)) continue;
    seen.add(id);
    kept.push({ id, label: label.trim(), start });
  }
  return kept;
}

function isWebAddress(text: string): boolean {
  try {
    const url = new URL(text);
    return url.protocol === "https:" || url.protocol === "http:";
  } catch {
    return false;
  }
}

/**
 * Whether a provider's start page is on the portal's own origin. The host's page opener accepts
 * nothing else, and a page it refuses must not open inside this window, so only these get a button.
 */
export function startsOnPortal(provider: SsoProvider, portalOrigin: string): boolean {
  try {
    return new URL(provider.start).origin === new URL(portalOrigin).origin;
  } catch {
    return false;
  }
}

/** "Continue with Google" → "Google". */
export function providerName(provider: SsoProvider): string {
  const name = provider.label.replace(/^continue with\s*/i, "");
  return name === "" ? provider.label : name;
}

function base64url(bytes: Uint8Array): string {
  let text = "";
  for (const b of bytes) text += String.fromCharCode(b);
  return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

/** The browser sign-in secret: 32 random bytes, 43 characters once encoded. It never leaves the window. */
export function makeVerifier(): string {
  return base64url(globalThis.crypto.getRandomValues(new Uint8Array(VERIFIER_BYTES)));
}

/** The S256 challenge of RFC 7636: the only form of the verifier the browser ever sees. */
export async function challengeFor(verifier: string): Promise<string> {
  const subtle = globalThis.crypto?.subtle;
  if (!subtle) {
    // Browsers offer digests only to secure pages; the packaged app and loopback are secure.
    throw new DeskError("insecure_context", "Sign-in didn't complete. Try again.", 0);
  }
  const digest = await subtle.digest("SHA-256", new TextEncoder().encode(verifier));
  return base64url(new Uint8Array(digest));
}

export function startUrl(provider: SsoProvider, challenge: string): string {
  return provider.start + encodeURIComponent(challenge);
}

/** The first asks can reach the service before the browser has loaded the start page. */
export function earlyGone(code: string, sawPending: boolean, elapsedMs: number): boolean {
  return code === "gone" && !sawPending && elapsedMs < SSO_START_GRACE_MS;
}

export type PollOutcome<T> = { kind: "done"; value: T } | { kind: "cancelled" } | { kind: "timed-out" };

/**
 * Asks until `attempt` gives an answer (null means not yet), the signal is cancelled or the time is
 * up. A refusal thrown by `attempt` ends the asking and reaches the caller.
 */
export async function pollUntilReady<T>(
  attempt: () => Promise<T | null>,
  signal: AbortSignal,
  interval = SSO_POLL_MS,
  timeout = SSO_TIMEOUT_MS,
  now: () => number = Date.now,
): Promise<PollOutcome<T>> {
  const began = now();
  for (;;) {
    if (signal.aborted) return { kind: "cancelled" };
    let value: T | null;
    try {
      value = await attempt();
    } catch (err) {
      if (signal.aborted) return { kind: "cancelled" };
      throw err;
    }
    if (signal.aborted) return { kind: "cancelled" };
    if (value !== null) return { kind: "done", value };
    if (now() - began >= timeout) return { kind: "timed-out" };
    await sleep(interval, signal);
  }
}

function sleep(ms: number, signal: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    const done = () => {
      clearTimeout(timer);
      signal.removeEventListener("abort", done);
      resolve();
    };
    const timer = setTimeout(done, ms);
    signal.addEventListener("abort", done);
  });
}

/**
 * One ask of the browser sign-in, read the way the wait needs it: not yet while pending, while the
 * connection drops (somebody busy in the browser has not been refused) and while an early `gone`
 * only means the page has not loaded; the answer itself for a token or a ticket; otherwise the refusal.
 */
export function ssoAttempt(
  ask: () => Promise<SsoAnswer>,
  now: () => number = Date.now,
): () => Promise<LoginAnswer | null> {
  const began = now();
  let sawPending = false;
  return async () => {
    let answer: SsoAnswer;
    try {
      answer = await ask();
    } catch (err) {
      if (isDeskError(err) && err.code === "offline") return null;
      if (isDeskError(err) && earlyGone(err.code, sawPending, now() - began)) return null;
      throw err;
    }
    if (isPendingAnswer(answer)) {
      sawPending = true;
      return null;
    }
    if (isTokenAnswer(answer) || isMfaAnswer(answer)) return answer;
    throw new DeskError("upstream_failed", "Sign-in didn't complete. Try again.", 200);
  };
}
