import { badRequest } from "./errors.js";

// Readers for request fields. Each refusal names the field in words, so a client (or a person
// poking at the service by hand) learns exactly what was wrong.

type Body = Record<string, unknown>;

interface TextRules {
  max?: number;
  /** absent or null gives null instead of a refusal */
  optional?: boolean;
  /** refuse text that is blank once trimmed */
  nonBlank?: boolean;
  trim?: boolean;
}

export function text(
  body: Body,
  key: string,
  what: string,
  rules: TextRules & { optional: true },
): string | null;
export function text(body: Body, key: string, what: string, rules?: TextRules): string;
export function text(body: Body, key: string, what: string, rules: TextRules = {}): string | null {
  const value = body[key];
  if (value === undefined || value === null) {
    if (rules.optional) return null;
    throw badRequest(`${what} is missing.`, { field: key });
  }
  if (typeof value !== "string") throw badRequest(`${what} must be text.`, { field: key });
  const out = rules.trim === false ? value : value.trim();
  if (rules.nonBlank && out === "") throw badRequest(`${what} is empty.`, { field: key });
  if (rules.max !== undefined && out.length > rules.max) {
    throw badRequest(`${what} can be at most ${rules.max} characters.`, { field: key });
  }
  return out;
}

export function flag(body: Body, key: string, what: string): boolean {
  const value = body[key];
  if (value === undefined || value === null) throw badRequest(`${what} is missing.`, { field: key });
  if (typeof value !== "boolean") throw badRequest(`${what} must be true or false.`, { field: key });
  return value;
}

export function optionalFlag(body: Body, key: string, what: string): boolean | null {
  const value = body[key];
  if (value === undefined || value === null) return null;
  if (typeof value !== "boolean") throw badRequest(`${what} must be true or false.`, { field: key });
  return value;
}

export function choice<T extends string>(body: Body, key: string, what: string, allowed: readonly T[]): T {
  const value = text(body, key, what);
  if (!(allowed as readonly string[]).includes(value)) {
    throw badRequest(`${what} must be one of: ${allowed.join(", ")}.`, { field: key });
  }
  return value as T;
}

export function list(
  body: Body,
  key: string,
  what: string,
  rules: { max?: number; optional?: boolean } = {},
): unknown[] {
  const value = body[key];
  if (value === undefined || value === null) {
    if (rules.optional) return [];
    throw badRequest(`${what} is missing.`, { field: key });
  }
  if (!Array.isArray(value)) throw badRequest(`${what} must be a list.`, { field: key });
  if (rules.max !== undefined && value.length > rules.max) {
    throw badRequest(`${what} can hold at most ${rules.max} entries.`, { field: key });
  }
  return value;
}

/** A query parameter limited to a set of words; absent gives the fallback. */
export function queryChoice<T extends string>(
  query: URLSearchParams,
  key: string,
  what: string,
  allowed: readonly T[],
  fallback: T,
): T {
  const value = query.get(key);
  if (value === null || value === "") return fallback;
  if (!(allowed as readonly string[]).includes(value)) {
    throw badRequest(`${what} must be one of: ${allowed.join(", ")}.`, { field: key });
  }
  return value as T;
}
