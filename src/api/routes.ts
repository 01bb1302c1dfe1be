/**
 * The one path builder. Every value that goes into a request path or query passes through here,
 * so an id such as "#4512" or a search such as "AT&T" reaches the route it was meant for instead
 * of cutting the path short or adding a parameter of its own.
 */

export const API_PREFIX = "/api/desk/v1";

export type PathValue = string | number;

/**
 * api`/t/${tenant}/calls/${id}` → "/api/desk/v1/t/ab%20c/calls/%234512".
 * The literal parts are written by us and kept as they are; each interpolated value is encoded whole.
 */
export function api(strings: TemplateStringsArray, ...values: PathValue[]): string {
  let path = API_PREFIX;
  strings.forEach((literal, i) => {
    path += literal;
    if (i < values.length) path += encodeURIComponent(String(values[i]));
  });
  return path;
}

export type QueryValue = string | number | boolean | null | undefined;

/** Appends only the values that say something (not undefined, null or empty text), each encoded. */
export function withQuery(path: string, params: Record<string, QueryValue>): string {
  const parts: string[] = [];
  for (const [key, value] of Object.entries(params)) {
    if (value === undefined || value === null || value === "") continue;
    parts.push(`${encodeURIComponent(key)}=${encodeURIComponent(String(value))}`);
  }
  if (parts.length === 0) return path;
  return path + (path.includes("?") ? "&" : "?") + parts.join("&");
}
