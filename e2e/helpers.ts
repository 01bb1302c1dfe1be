// Sign-in helpers for the end-to-end specs: the demo people, their authenticator codes, the form
// and the picker, and a fake native host injected into the page.
import { createHmac } from "node:crypto";
import { expect, type Page } from "@playwright/test";

export { SERVICE, sim, resetService, HARBOR } from "./desk";

export const LAKESIDE = "Lakeside Plumbing & Heating";

/** The demo people of the stand-in (service/README.md). */
export const PEOPLE = {
  owner: { login: "owner@demo.velmaro.test", password: "demo-owner", name: "Olivia Owens" },
  agent: { login: "agent@demo.velmaro.test", password: "demo-agent", name: "Sam Rivera" },
  twostep: { login: "twostep@demo.velmaro.test", password: "demo-twostep", name: "Taylor Brooks" },
  nobusiness: { login: "nobusiness@demo.velmaro.test", password: "demo-nobusiness", name: "Nora Quinn" },
} as const;
export type Person = keyof typeof PEOPLE;

export const TWOSTEP_SECRET = "VELMARODEMOTWOSTEPSECRETKEY7Q2ZA";
export const RECOVERY_CODES = ["7KQM-2XPD", "H4TB-PW3N", "9RDF-LC6V"];

/** Decodes RFC 4648 base32 (the form authenticator secrets are written in); blanks and padding ignored. */
export function base32Bytes(text: string): Buffer {
  const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  const clean = text.toUpperCase().replace(/[\s=-]/g, "");
  let bits = 0;
  let value = 0;
  const out: number[] = [];
  for (const ch of clean) {
    const idx = alphabet.indexOf(ch);
    if (idx < 0) throw new Error(`not base32: ${ch}`);
    value = (value << 5) | idx;
    bits += 5;
    if (bits >= 8) {
      out.push((value >>> (bits - 8)) & 0xff);
      bits -= 8;
    }
  }
  return Buffer.from(out);
}

/** The six-digit RFC 6238 code (SHA-1, 30 s steps) an authenticator app shows at `now`. */
export function totp(secret: string = TWOSTEP_SECRET, now = Date.now()): string {
  const counter = Buffer.alloc(8);
  counter.writeBigUInt64BE(BigInt(Math.floor(now / 1000 / 30)));
  const mac = createHmac("sha1", base32Bytes(secret)).update(counter).digest();
  const at = mac[mac.length - 1] & 0x0f;
  const bin = mac.readUInt32BE(at) & 0x7fffffff;
  return String(bin % 1_000_000).padStart(6, "0");
}

/** A six-digit code that is certainly wrong now and in the steps either side. */
export function wrongCode(now = Date.now()): string {
  const near = new Set([-1, 0, 1].map((k) => totp(TWOSTEP_SECRET, now + k * 30_000)));
  for (let n = 0; ; n++) {
    const code = String(n).padStart(6, "0");
    if (!near.has(code)) return code;
  }
}

export const accountBox = (page: Page) => page.getByLabel("Email or username");
export const passwordBox = (page: Page) => page.getByLabel("Password", { exact: true });

/** Fills and sends the password form (the page must show it). */
export async function submitPassword(page: Page, login: string, password: string): Promise<void> {
  await accountBox(page).fill(login);
  await passwordBox(page).fill(password);
  await page.getByRole("button", { name: "Sign in", exact: true }).click();
}

/**
 * Opens the application and signs `who` in with their password (and the authenticator code for the
 * two-step person), then picks `business` when the picker shows. Resolves once the shell is drawn.
 */
export async function signIn(page: Page, who: Person, business?: string): Promise<void> {
  await page.goto("/");
  await signInHere(page, who, business);
}

/** The same, on the sign-in form already showing (what the page holds in memory stays). */
export async function signInHere(page: Page, who: Person, business?: string): Promise<void> {
  const person = PEOPLE[who];
  await submitPassword(page, person.login, person.password);
  if (who === "twostep") {
    await page.getByLabel("Code", { exact: true }).fill(totp());
    await page.getByRole("button", { name: "Verify" }).click();
  }
  if (business) await page.getByRole("button", { name: new RegExp(escapeRe(business)) }).click();
  await expect(page.getByRole("button", { name: `Signed in as ${person.name}` }).first()).toBeVisible();
}

function escapeRe(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

export interface FakeHostSetup {
  /** The link the process was started with (`deep_link_take`). */
  startLink?: string | null;
}

/**
 * Puts a fake native host into the page before the UI loads: the command carrier, host events and
 * an in-memory credential store. Every command is recorded in `window.__hostCalls`; a test raises
 * a host event with `hostEmit(page, event, payload)`.
 */
export async function installFakeHost(page: Page, setup: FakeHostSetup = {}): Promise<void> {
  await page.addInitScript((opts: FakeHostSetup) => {
    type Fn = (payload: unknown) => void;
    const subs = new Map<string, Set<Fn>>();
    const calls: Array<{ cmd: string; args: unknown }> = [];
    let stored: unknown = null;
    let startLink: string | null = opts.startLink ?? null;
    const answers: Record<string, (args: Record<string, unknown> | undefined) => unknown> = {
      credential_load: () => stored,
      credential_save: (args) => {
        stored = args?.cred ?? null;
        return null;
      },
      credential_clear: () => {
        stored = null;
        return null;
      },
      deep_link_take: () => {
        const link = startLink;
        startLink = null;
        return link;
      },
      window_toggle_maximise: () => true,
      window_is_maximised: () => false,
      desk_toast: () => false,
      notify_permission: () => "granted",
      notify_request: () => "granted",
      autostart_enabled: () => false,
      system_info: () => ({
        app_version: "0.1.0",
        os: "linux",
        arch: "x86_64",
        webview: "fake",
        dpi_scale: 1,
      }),
    };
    const w = window as unknown as Record<string, unknown>;
    w.__hostCalls = calls;
    w.__velmaroHost = {
      async invoke(cmd: string, args?: Record<string, unknown>) {
        calls.push({ cmd, args });
        const fn = answers[cmd];
        return fn ? fn(args) : null;
      },
      async listen(event: string, fn: Fn) {
        const set = subs.get(event) ?? new Set<Fn>();
        subs.set(event, set);
        const entry: Fn = (p) => fn(p);
        set.add(entry);
        return () => set.delete(entry);
      },
      emit(event: string, payload: unknown) {
        for (const fn of [...(subs.get(event) ?? [])]) fn(payload);
      },
    };
    w.__hostListeners = (event: string) => subs.get(event)?.size ?? 0;
  }, setup);
}

/** Raises a host event in the page, as the native host would. */
export async function hostEmit(page: Page, event: string, payload: unknown): Promise<void> {
  await page.evaluate(
    ([e, p]) =>
      (window as unknown as { __velmaroHost: { emit(e: string, p: unknown): void } }).__velmaroHost.emit(
        e,
        p,
      ),
    [event, payload] as const,
  );
}

/** The commands the page sent to the fake host, optionally of one name. */
export async function hostCalls(page: Page, cmd?: string): Promise<Array<{ cmd: string; args: unknown }>> {
  const calls = await page.evaluate(
    () => (window as unknown as { __hostCalls: Array<{ cmd: string; args: unknown }> }).__hostCalls,
  );
  return cmd ? calls.filter((c) => c.cmd === cmd) : calls;
}
