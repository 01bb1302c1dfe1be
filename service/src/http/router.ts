export type Method = "GET" | "POST" | "PUT" | "PATCH" | "DELETE";

interface Route<H> {
  method: Method;
  parts: string[];
  handler: H;
}

export type Match<H> =
  | { kind: "found"; handler: H; params: Record<string, string> }
  | { kind: "wrong_method"; allow: Method[] }
  | { kind: "none" };

/** Matches paths like /calls/:id/flag. Segments are compared after percent-decoding. */
export class Router<H> {
  private routes: Route<H>[] = [];

  add(method: Method, path: string, handler: H): void {
    const parts = split(path);
    const clash = this.routes.find((r) => r.method === method && r.parts.join("/") === parts.join("/"));
    if (clash) throw new Error(`route registered twice: ${method} ${path}`);
    this.routes.push({ method, parts, handler });
  }

  match(method: string, segments: string[]): Match<H> {
    const allow: Method[] = [];
    // literal segments win over parameters, so /calls/dial is not read as /calls/:id
    let best: { route: Route<H>; params: Record<string, string>; score: number } | null = null;
    for (const route of this.routes) {
      const params = matchParts(route.parts, segments);
      if (!params) continue;
      if (route.method !== method) {
        allow.push(route.method);
        continue;
      }
      const score = route.parts.filter((p) => !p.startsWith(":")).length;
      if (!best || score > best.score) best = { route, params, score };
    }
    if (best) return { kind: "found", handler: best.route.handler, params: best.params };
    if (allow.length > 0) return { kind: "wrong_method", allow: [...new Set(allow)] };
    return { kind: "none" };
  }
}

function split(path: string): string[] {
  return path.split("/").filter((p) => p !== "");
}

function matchParts(parts: string[], segments: string[]): Record<string, string> | null {
  if (parts.length !== segments.length) return null;
  const params: Record<string, string> = {};
  for (let i = 0; i < parts.length; i++) {
    if (parts[i].startsWith(":")) params[parts[i].slice(1)] = segments[i];
    else if (parts[i] !== segments[i]) return null;
  }
  return params;
}

/** The decoded segments of a request path, or null for a path that tries to be clever:
 * dot segments, empty segments, encoded slashes or backslashes, control characters. */
export function pathSegments(pathname: string): string[] | null {
  if (!pathname.startsWith("/") || pathname.length > 2048) return null;
  if (pathname.includes("\\") || /%(2f|5c|00)/i.test(pathname)) return null;
  const raw = pathname.slice(1).split("/");
  if (raw.length > 1 && raw[raw.length - 1] === "") raw.pop();
  const out: string[] = [];
  for (const segment of raw) {
    let decoded: string;
    try {
      decoded = decodeURIComponent(segment);
    } catch {
      return null;
    }
    if (decoded === "" && raw.length > 1) return null;
    if (decoded === "." || decoded === ".." || hasControl(decoded)) return null;
    out.push(decoded);
  }
  return out.filter((s) => s !== "");
}

function hasControl(text: string): boolean {
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code < 0x20 || code === 0x7f) return true;
  }
  return false;
}
