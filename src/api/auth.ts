import type { DeskClient, RequestOptions } from "./client";
import { api } from "./routes";
import type { LoginAnswer, MfaAnswer, ProvidersAnswer, SsoAnswer, TokenAnswer } from "./shapes/auth";
import type { MeAnswer } from "./shapes/identity";

export type { LoginAnswer, MfaAnswer, ProvidersAnswer, SsoAnswer, TokenAnswer } from "./shapes/auth";
export type { MeAnswer, Tenant, User } from "./shapes/identity";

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

export const getProviders = (client: DeskClient) => client.get<ProvidersAnswer>(api`/auth/providers`);

export const login = (client: DeskClient, email: string, password: string, device: string) =>
  client.post<LoginAnswer>(api`/auth/login`, { email, password, device });

export const verifyLogin = (client: DeskClient, challenge: string, code: string, device: string) =>
  client.post<LoginAnswer>(api`/auth/login/verify`, { challenge, code, device });

export const askSso = (client: DeskClient, verifier: string, device: string, opts?: RequestOptions) =>
  client.post<SsoAnswer>(api`/auth/sso`, { verifier, device }, opts);

export const logout = (client: DeskClient, opts?: RequestOptions) =>
  client.post<unknown>(api`/auth/logout`, undefined, opts);

export const getMe = (client: DeskClient) => client.get<MeAnswer>(api`/me`);
