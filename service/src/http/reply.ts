/** An answer that is not plain JSON: bytes, a page, or a bare status. Handlers return one of
 * these, a JSON-able value (sent as 200 JSON), or TAKEN when they wrote the response themselves. */
export class Reply {
  constructor(
    readonly status: number,
    readonly body: Buffer | string | null,
    readonly headers: Record<string, string> = {},
  ) {}
}

export const TAKEN = Symbol("response written by the handler");

export function bytes(body: Buffer, type: string, headers: Record<string, string> = {}): Reply {
  return new Reply(200, body, { "Content-Type": type, ...headers });
}

export function page(html: string, status = 200): Reply {
  return new Reply(status, html, {
    "Content-Type": "text/html; charset=utf-8",
    "Content-Security-Policy":
      "default-src 'none'; style-src 'unsafe-inline'; img-src data:; form-action 'self'; frame-ancestors 'none'",
    "X-Frame-Options": "DENY",
    "Referrer-Policy": "no-referrer",
  });
}

export function noContent(): Reply {
  return new Reply(204, null);
}

export function json(value: unknown, status = 200): Reply {
  return new Reply(status, JSON.stringify(value), { "Content-Type": "application/json; charset=utf-8" });
}

/** Text placed inside HTML. */
export function escapeHtml(value: string): string {
  return value.replace(
    /[&<>"']/g,
    (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c] as string,
  );
}
