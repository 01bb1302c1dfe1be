import { randomBytes } from "node:crypto";
import type { IncomingMessage } from "node:http";
import { unauthenticated } from "../http/errors.js";
import { userById } from "../state/store.js";
import type { Session, State, User } from "../state/types.js";
import type { TokenAnswer } from "../../../src/api/shapes/auth.js";

export const TOKEN_LIFETIME_MS = 30 * 24 * 3600_000;

export function issueSession(state: State, user: User, device: string, now: number): Session {
  const session: Session = {
    token: randomBytes(32).toString("base64url"),
    userId: user.id,
    device: device.slice(0, 120),
    createdAt: now,
    expiresAt: now + TOKEN_LIFETIME_MS,
    revoked: false,
  };
  state.sessions.set(session.token, session);
  return session;
}

/** The answer every sign-in route gives once the person is known. */
export function tokenAnswer(state: State, user: User, device: string, now: number) {
  const session = issueSession(state, user, device, now);
  return {
    token: session.token,
    expires_at: new Date(session.expiresAt).toISOString(),
    user: { id: user.id, email: user.email, name: user.name },
  } satisfies TokenAnswer;
}

export function bearerToken(req: IncomingMessage): string | null {
  const header = req.headers.authorization;
  if (typeof header !== "string") return null;
  const match = /^Bearer\s+([A-Za-z0-9._~+/=-]{10,200})\s*$/i.exec(header);
  return match ? match[1] : null;
}

/** The session and account behind the request's bearer token, or a 401 that says why not. */
export function authenticate(
  state: State,
  req: IncomingMessage,
  now: number,
): { session: Session; user: User } {
  if (req.headers.authorization === undefined) throw unauthenticated("Sign in to Velmaro to carry on.");
  const token = bearerToken(req);
  const session = token ? state.sessions.get(token) : undefined;
  if (!session) throw unauthenticated("Your session has ended. Sign in again.");
  if (session.revoked) throw unauthenticated("You signed out of this session. Sign in again.");
  if (session.expiresAt <= now) throw unauthenticated("Your session has expired. Sign in again.");
  const user = userById(state, session.userId);
  if (!user || user.disabled) throw unauthenticated("This account can no longer sign in.");
  return { session, user };
}
