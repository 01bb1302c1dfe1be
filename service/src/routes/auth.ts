import { createHash, randomBytes } from "node:crypto";
import type { Ctx } from "../context.js";
import { readRaw } from "../http/body.js";
import { HttpError } from "../http/errors.js";
import { escapeHtml, page } from "../http/reply.js";
import type { Routes } from "../http/routes.js";
import { text } from "../http/validate.js";
import { hashPassword, verifyPassword } from "../identity/passwords.js";
import { bearerToken, tokenAnswer } from "../identity/sessions.js";
import { checkTotp } from "../identity/totp.js";
import { DEMO, normaliseRecoveryCode } from "../seed/accounts.js";
import { userById, userByEmail } from "../state/store.js";
import type { State, User } from "../state/types.js";
import type { LoginAnswer, ProvidersAnswer, SsoAnswer } from "../../../src/api/shapes/auth.js";

export const MFA_TICKET_MS = 5 * 60_000;
/** at most one two-step ticket a minute per account */
export const MFA_TICKET_GAP_MS = 60_000;
export const MFA_MAX_FAILURES = 5;
export const SSO_WAIT_MS = 10 * 60_000;

export const SSO_PROVIDERS = [
  { id: "google", label: "Continue with Google", name: "Google" },
  { id: "microsoft", label: "Continue with Microsoft", name: "Microsoft" },
] as const;

const WRONG_PASSWORD = "That email and password don't match an account on Velmaro.";
// Compared against when the account does not exist, so a wrong email costs as long as a wrong password.
const NOBODY_HASH = hashPassword(randomBytes(16).toString("hex"));

function refusal(status: number, code: string, message: string, reason?: string): HttpError {
  return new HttpError(status, code, message, reason ? { reason } : {});
}

/** What a password (or a finished browser sign-in) leads to: a token, or a two-step ticket. */
function afterFirstFactor(state: State, user: User, device: string, now: number): LoginAnswer {
  if (!user.mfa) return tokenAnswer(state, user, device, now);
  for (const ticket of state.mfaTickets.values()) {
    if (
      ticket.userId === user.id &&
      !ticket.closed &&
      ticket.expiresAt > now &&
      now - ticket.createdAt < MFA_TICKET_GAP_MS
    ) {
      throw refusal(
        429,
        "too_many_requests",
        "A sign-in code was asked for less than a minute ago. Use the code step you started, or wait a minute and sign in again.",
        "mfa_wait",
      );
    }
  }
  const challenge = randomBytes(32).toString("base64url");
  state.mfaTickets.set(challenge, {
    challenge,
    userId: user.id,
    device,
    createdAt: now,
    expiresAt: now + MFA_TICKET_MS,
    failures: 0,
    closed: false,
  });
  return { mfa: { challenge, expires_at: new Date(now + MFA_TICKET_MS).toISOString() } };
}

const deviceOf = (body: Record<string, unknown>) =>
  text(body, "device", "The device name", { optional: true, max: 120 }) || "unnamed device";

export function s256(verifier: string): string {
  return createHash("sha256").update(verifier, "ascii").digest("base64url");
}

export function registerAuth(r: Routes): void {
  r.api.get(
    "/auth/providers",
    (c) =>
      ({
        providers: SSO_PROVIDERS.map((p) => ({
          id: p.id,
          label: p.label,
          start: `${c.origin}/sso/${p.id}/start?challenge=`,
        })),
      }) satisfies ProvidersAnswer,
  );

  r.api.post("/auth/login", async (c) => {
    const body = await c.json();
    const email = text(body, "email", "The email or username", { max: 254, nonBlank: true });
    const password = text(body, "password", "The password", { max: 1024, trim: false });
    const device = deviceOf(body);
    const user =
      userByEmail(c.app.state, email) ?? c.app.state.users.find((u) => u.username === email.toLowerCase());
    const ok = verifyPassword(password, user?.passwordHash ?? NOBODY_HASH);
    if (!user || !ok || user.disabled) throw refusal(401, "invalid_credentials", WRONG_PASSWORD);
    return afterFirstFactor(c.app.state, user, device, c.now);
  });

  r.api.post("/auth/login/verify", async (c) => {
    const body = await c.json();
    const challenge = text(body, "challenge", "The sign-in ticket", { max: 200, nonBlank: true });
    const code = text(body, "code", "The code", { max: 40, nonBlank: true });
    const device = deviceOf(body);
    const state = c.app.state;
    const ticket = state.mfaTickets.get(challenge);
    if (!ticket || ticket.closed || ticket.expiresAt <= c.now) {
      throw refusal(
        410,
        "expired",
        "That sign-in step has expired. Sign in with your password again.",
        "expired",
      );
    }
    const user = userById(state, ticket.userId);
    if (!user?.mfa || user.disabled) {
      ticket.closed = true;
      throw refusal(
        410,
        "expired",
        "That sign-in step has expired. Sign in with your password again.",
        "expired",
      );
    }
    const mfa = user.mfa;
    const digits = code.replace(/\s/g, "");
    if (/^\d{6}$/.test(digits)) {
      const check = checkTotp(mfa.secret, digits, c.now, mfa.lastStep);
      if (check.ok) {
        mfa.lastStep = check.step;
        ticket.closed = true;
        return tokenAnswer(state, user, device, c.now);
      }
      if (check.reason === "replay") {
        throw refusal(
          400,
          "code_refused",
          "That code was used already. Wait for the next one and type it.",
          "replay",
        );
      }
    } else {
      const recovery = normaliseRecoveryCode(code);
      const index = recovery.length >= 8 ? mfa.recoveryCodes.indexOf(recovery) : -1;
      if (index >= 0) {
        mfa.recoveryCodes.splice(index, 1);
        ticket.closed = true;
        return tokenAnswer(state, user, device, c.now);
      }
    }
    ticket.failures += 1;
    if (ticket.failures >= MFA_MAX_FAILURES) {
      ticket.closed = true;
      throw refusal(
        429,
        "too_many_attempts",
        "Too many codes were wrong. Sign in with your password again to get a fresh start.",
        "too_many",
      );
    }
    throw refusal(
      400,
      "code_refused",
      "That code isn't right. Check your authenticator app and try again.",
      "wrong",
    );
  });

  r.api.post("/auth/sso", async (c) => {
    const body = await c.json();
    const verifier = text(body, "verifier", "The verifier", { max: 128, nonBlank: true });
    if (!/^[A-Za-z0-9._~-]{43,128}$/.test(verifier)) {
      throw refusal(400, "invalid_request", "The verifier is not in the form browser sign-in uses.");
    }
    const device = deviceOf(body);
    const state = c.app.state;
    const challenge = s256(verifier);
    const login = state.ssoLogins.get(challenge);
    if (!login || c.now - login.openedAt > SSO_WAIT_MS) {
      throw refusal(410, "gone", "That browser sign-in is not waiting any more. Start again from Velmaro.");
    }
    if (!login.userId) return { status: "pending" } satisfies SsoAnswer;
    state.ssoLogins.delete(challenge);
    const user = userById(state, login.userId);
    if (!user || user.disabled)
      throw refusal(401, "invalid_credentials", "That account can no longer sign in.");
    return afterFirstFactor(state, user, device, c.now);
  });

  r.api.post("/auth/logout", (c) => {
    const token = bearerToken(c.req);
    const session = token ? c.app.state.sessions.get(token) : undefined;
    if (session) session.revoked = true;
    return {};
  });

  r.open.get("/sso/:provider/start", (c) => {
    const provider = SSO_PROVIDERS.find((p) => p.id === c.params.provider);
    if (!provider)
      return ssoPage("Unknown sign-in provider", "<p>This sign-in link is not one Velmaro made.</p>", 404);
    const challenge = c.query.get("challenge") ?? "";
    if (!/^[A-Za-z0-9_-]{43}$/.test(challenge)) {
      return ssoPage(
        "This link is broken",
        "<p>The sign-in link is missing its code. Go back to Velmaro and press the button again.</p>",
        400,
      );
    }
    const state = c.app.state;
    const existing = state.ssoLogins.get(challenge);
    if (!existing || c.now - existing.openedAt > SSO_WAIT_MS) {
      state.ssoLogins.set(challenge, {
        challenge,
        provider: provider.id,
        openedAt: c.now,
        userId: null,
        continuedAt: null,
      });
    } else if (existing.userId) {
      return ssoPage("You're signed in", "<p>Go back to Velmaro. You can close this page.</p>");
    }
    const choices = state.users
      .filter((u) => !u.disabled)
      .map(
        (u) =>
          `<label class="who"><input type="radio" name="user" value="${escapeHtml(u.id)}"${u.id === DEMO.owner.id ? " checked" : ""}>` +
          `<span><b>${escapeHtml(u.name)}</b><br><small>${escapeHtml(u.email)}</small></span></label>`,
      )
      .join("");
    return ssoPage(
      `Sign in with ${provider.name}`,
      `<p>This is the demo stand-in for ${escapeHtml(provider.name)}. Choose who to sign in as, then press Continue and go back to Velmaro.</p>
<form method="post" action="/sso/${provider.id}/continue">
<input type="hidden" name="challenge" value="${escapeHtml(challenge)}">
${choices}
<button type="submit">Continue</button>
</form>`,
    );
  });

  r.open.post("/sso/:provider/continue", async (c) => {
    const provider = SSO_PROVIDERS.find((p) => p.id === c.params.provider);
    if (!provider)
      return ssoPage("Unknown sign-in provider", "<p>This sign-in link is not one Velmaro made.</p>", 404);
    refuseForeignOrigin(c);
    const form = new URLSearchParams((await readRaw(c.req, 10_000)).toString("utf8"));
    const state = c.app.state;
    const login = state.ssoLogins.get(form.get("challenge") ?? "");
    if (!login || login.provider !== provider.id || c.now - login.openedAt > SSO_WAIT_MS) {
      return ssoPage("This sign-in has ended", "<p>Go back to Velmaro and start again.</p>", 410);
    }
    const user = userById(state, form.get("user") ?? "");
    if (!user || user.disabled) {
      return ssoPage("Choose somebody", "<p>Go back, pick who to sign in as, and press Continue.</p>", 400);
    }
    login.userId = user.id;
    login.continuedAt = c.now;
    return ssoPage(
      "You're signed in",
      `<p>Signed in as ${escapeHtml(user.email)}. Go back to Velmaro; you can close this page.</p>`,
    );
  });

  r.open.get("/forgot", () =>
    ssoPage(
      "Reset your password",
      "<p>The demo service cannot send reset emails. The demo people and their passwords are listed in service/README.md.</p>",
    ),
  );
}

/** A form posted from another site must not sign anybody in. */
function refuseForeignOrigin(c: Ctx): void {
  const origin = c.req.headers.origin;
  if (origin !== undefined && origin !== "null" && origin !== c.origin) {
    throw new HttpError(403, "permission_denied", "That form was not sent from this page.");
  }
}

function ssoPage(title: string, body: string, status = 200) {
  return page(
    `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>${escapeHtml(title)} · Velmaro</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>
body{font-family:system-ui,sans-serif;background:#f4f5f7;color:#1c1f24;margin:0;display:flex;justify-content:center}
main{background:#fff;border:1px solid #dde0e5;border-radius:12px;max-width:420px;margin:64px 16px;padding:28px}
h1{font-size:20px;margin:0 0 12px}p{line-height:1.5;color:#4a4f57}
.who{display:flex;gap:10px;align-items:center;border:1px solid #dde0e5;border-radius:8px;padding:10px;margin:8px 0;cursor:pointer}
small{color:#6b7079}button{margin-top:16px;width:100%;padding:10px;border:0;border-radius:8px;background:#2458d6;color:#fff;font-size:15px;cursor:pointer}
</style></head><body><main><h1>${escapeHtml(title)}</h1>${body}</main></body></html>`,
    status,
  );
}
