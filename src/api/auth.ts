import type { DeskClient, RequestOptions } from "./client";
import { api } from "./routes";

/** A token answer of `auth/login`, `auth/login/verify` or `auth/sso`. */
export interface TokenAnswer {
  token: string;
  expires_at: string;
  user: { email: string };
}

/** The two-step answer: a ticket for the code step, not a credential on its own. */
export interface MfaAnswer {
  mfa: { challenge: string; expires_at: string };
}

export type LoginAnswer = TokenAnswer | MfaAnswer;

export type SsoAnswer = { status: "pending" } | LoginAnswer;

export interface User {
  email: string;
  name: string;
}

export interface Tenant {
  id: string;
  name: string;
  brand: { name: string | null };
  /** A word such as `active`. */
  status: string;
}

export interface MeAnswer {
  user: User;
  tenants: Tenant[];
}

export function isTokenAnswer(answer: unknown): answer is TokenAnswer {
  return !!answer && typeof answer === "object" && typeof (answer as TokenAnswer).token === "string";
}

export function isMfaAnswer(answer: unknown): answer is MfaAnswer {
  const mfa = answer && typeof answer === "object" ? (answer as MfaAnswer).mfa : undefined;
  return !!mfa && typeof mfa === "object" && typeof mfa.challenge === "string";
}

export function isPendingAnswer(answer: unknown): answer is { status: "pending" } {
  return !!answer && typeof answer === "object" && (answer as { status?: unknown }).status === "pending";
}

export const getProviders = (client: DeskClient) => client.get<unknown>(api`/auth/providers`);

export const login = (client: DeskClient, email: string, password: string, device: string) =>
  client.post<LoginAnswer>(api`/auth/login`, { email, password, device });

export const verifyLogin = (client: DeskClient, challenge: string, code: string, device: string) =>
  client.post<LoginAnswer>(api`/auth/login/verify`, { challenge, code, device });

export const askSso = (client: DeskClient, verifier: string, device: string, opts?: RequestOptions) =>
  client.post<SsoAnswer>(api`/auth/sso`, { verifier, device }, opts);

export const logout = (client: DeskClient, opts?: RequestOptions) =>
  client.post<unknown>(api`/auth/logout`, undefined, opts);

export const getMe = (client: DeskClient) => client.get<MeAnswer>(api`/me`);
