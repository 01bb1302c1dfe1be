/**
 * The answers of the sign-in routes. Type-only and free of imports, so the stand-in service answers
 * with `satisfies` these very types and the compiler checks both sides of the contract.
 */

/** A token answer of `auth/login`, `auth/login/verify` or `auth/sso`. */
export interface TokenAnswer {
  token: string;
  expires_at: string;
  user: { email: string; id?: string; name?: string };
}

/** The two-step answer: a ticket for the code step, not a credential on its own. */
export interface MfaAnswer {
  mfa: { challenge: string; expires_at: string };
}

export type LoginAnswer = TokenAnswer | MfaAnswer;

export type SsoAnswer = { status: "pending" } | LoginAnswer;

/** The browser sign-in providers; the window checks each before drawing its button. */
export interface ProvidersAnswer {
  providers: { id: string; label: string; start: string }[];
}
