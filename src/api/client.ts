import { ListenerSet } from "../platform/listeners";

/** What the service's answers say about the connection; never read from the operating system. */
export type ConnState = "live" | "offline" | "signed-out";

export const INVALID_PATH_SENTENCE = "That link does not point at Velmaro, so it was not opened.";
export const ABORTED_SENTENCE = "The request was cancelled.";
export const OFFLINE_SENTENCE =
  "Can't reach Velmaro right now. Your phones keep working, and this window reconnects on its own.";
export const SESSION_ENDED_SENTENCE = "Your session has ended. Sign in again.";
export const FALLBACK_SENTENCE = "Something went wrong. Try again in a moment.";

/** The error of every failed service request. `message` is written for the person and shown unchanged. */
export class DeskError extends Error {
  readonly code: string;
  /** The HTTP status; 0 when nothing answered. */
  readonly status: number;
  /** The rest of the service's error object, such as `reason`. */
  readonly extra: Record<string, unknown>;

  constructor(code: string, message: string, status = 0, extra: Record<string, unknown> = {}) {
    super(message);
    this.name = "DeskError";
    this.code = code;
    this.status = status;
    this.extra = extra;
  }
}

export function isDeskError(err: unknown): err is DeskError {
  return err instanceof DeskError;
}

/** The sentence to show for a failure: the service's own, else the screen's fallback for one that carries none. */
export function sentenceOf(err: unknown, fallback: string): string {
  return isDeskError(err) && err.message ? err.message : fallback;
}

const PREFIX = "/api/desk/v1/";
const ENCODED_ESCAPES = /%2f|%5c|%2e/i;

/**
 * A path may be sent only when it stays under the API on our own service. Because it is appended
 * to the base address and must begin with the API prefix, no accepted path can name another host,
 * so the bearer token never leaves the service. Paths that arrive inside answers use it too.
 */
export function isApiPath(path: unknown): path is string {
  if (typeof path !== "string") return false;
  if (!path.startsWith(PREFIX)) return false;
  if (path.includes("\\")) return false;
  const beforeQuery = path.split("?")[0];
  if (ENCODED_ESCAPES.test(beforeQuery)) return false;
  const beforeQueryOrHash = beforeQuery.split("#")[0];
  return !beforeQueryOrHash.split("/").some((segment) => segment === "." || segment === "..");
}

export interface RequestOptions {
  /** The caller's cancel signal; the client has no time limit of its own. */
  signal?: AbortSignal;
  /**
   * Send with this token instead of the one held. Only the sign-out uses it, to end on the
   * service the session it has already forgotten locally.
   */
  bearer?: string;
}

type Body = unknown;

interface SendSpec {
  method: string;
  path: string;
  body?: Body;
  accept?: string;
  opts?: RequestOptions;
}

export class DeskClient {
  private base: string;
  private bearerToken: string | null = null;
  private state: ConnState = "offline";
  private readonly listeners = new ListenerSet<ConnState>();

  constructor(baseUrl: string) {
    this.base = trimBase(baseUrl);
  }

  get baseUrl(): string {
    return this.base;
  }

  setBaseUrl(url: string): void {
    this.base = trimBase(url);
  }

  /** The token held now, or null. */
  get token(): string | null {
    return this.bearerToken;
  }

  setToken(token: string | null): void {
    this.bearerToken = token || null;
    if (this.bearerToken === null) this.move("signed-out");
  }

  get connection(): ConnState {
    return this.state;
  }

  /** Called with the new state on every change (never for a repeat), in subscription order. */
  onConnection(fn: (state: ConnState) => void): () => void {
    return this.listeners.add(fn);
  }

  isApiPath(path: unknown): path is string {
    return isApiPath(path);
  }

  async get<T = unknown>(path: string, opts?: RequestOptions): Promise<T> {
    return readJson<T>(await this.send({ method: "GET", path, opts }));
  }

  async post<T = unknown>(path: string, body?: Body, opts?: RequestOptions): Promise<T> {
    return readJson<T>(await this.send({ method: "POST", path, body: body ?? {}, opts }));
  }

  async patch<T = unknown>(path: string, body?: Body, opts?: RequestOptions): Promise<T> {
    return readJson<T>(await this.send({ method: "PATCH", path, body: body ?? {}, opts }));
  }

  async put<T = unknown>(path: string, body?: Body, opts?: RequestOptions): Promise<T> {
    return readJson<T>(await this.send({ method: "PUT", path, body: body ?? {}, opts }));
  }

  /**
   * A refused delete fails like every other verb: a `DeskError` carrying the service's sentence
   * (why somebody cannot be removed), so a screen and `eachRow` see refusals in one place.
   */
  async del<T = unknown>(path: string, opts?: RequestOptions): Promise<T> {
    return readJson<T>(await this.send({ method: "DELETE", path, opts }));
  }

  /** Background reads: a failure moves the connection state and nothing else. */
  async tryGet<T = unknown>(path: string, opts?: RequestOptions): Promise<T | null> {
    try {
      return await this.get<T>(path, opts);
    } catch {
      return null;
    }
  }

  /** Bytes stay in memory; the caller releases whatever display handle it makes from them. */
  async getBlob(path: string, accept = "application/pdf", opts?: RequestOptions): Promise<Blob> {
    return (await this.send({ method: "GET", path, accept, opts })).blob();
  }

  /** The form encoder chooses the boundary, so no content type is set here. */
  async postForm<T = unknown>(path: string, form: FormData, opts?: RequestOptions): Promise<T> {
    return readJson<T>(await this.send({ method: "POST", path, body: form, opts }));
  }

  async postBlob(path: string, body: Body, accept = "audio/mpeg", opts?: RequestOptions): Promise<Blob> {
    return (await this.send({ method: "POST", path, body: body ?? {}, accept, opts })).blob();
  }

  /** The open response of an event stream; the caller reads its body and closes it with the signal. */
  stream(path: string, signal: AbortSignal): Promise<Response> {
    return this.send({ method: "GET", path, accept: "text/event-stream", opts: { signal } });
  }

  /** The one routine every request goes through, so JSON, bytes, forms and the stream fail alike. */
  private async send({
    method,
    path,
    body,
    accept = "application/json",
    opts = {},
  }: SendSpec): Promise<Response> {
    if (!isApiPath(path)) throw new DeskError("invalid_path", INVALID_PATH_SENTENCE, 0);

    const sentToken = opts.bearer ?? this.bearerToken;
    const headers: Record<string, string> = { Accept: accept };
    if (sentToken) headers.Authorization = `Bearer ${sentToken}`;
    const isForm = typeof FormData !== "undefined" && body instanceof FormData;
    if (body !== undefined && !isForm) headers["Content-Type"] = "application/json";

    const init: RequestInit = {
      method,
      headers,
      credentials: "omit",
      signal: opts.signal,
    };
    if (body !== undefined) init.body = isForm ? (body as FormData) : JSON.stringify(body);

    let res: Response;
    try {
      // Looked up at call time so a test or a host shim can stand in for it.
      res = await globalThis.fetch(this.base + path, init);
    } catch (err) {
      if (opts.signal?.aborted) throw new DeskError("aborted", ABORTED_SENTENCE, 0);
      if (this.state !== "signed-out") this.move("offline");
      throw new DeskError("offline", OFFLINE_SENTENCE, 0, { cause: causeText(err) });
    }

    if (res.status === 401) {
      const refusal = await readRefusal(res);
      // Only a refusal of the token held now ends the session: a late answer for an earlier
      // token must not end the session somebody has signed in to since.
      if ((sentToken ?? null) === this.bearerToken) {
        this.bearerToken = null;
        this.move("signed-out");
      }
      throw new DeskError("unauthenticated", refusal.message ?? SESSION_ENDED_SENTENCE, 401, refusal.extra);
    }

    if (!res.ok) {
      this.move("live");
      const refusal = await readRefusal(res);
      throw new DeskError(
        refusal.code ?? "upstream_failed",
        refusal.message ?? FALLBACK_SENTENCE,
        res.status,
        refusal.extra,
      );
    }

    this.move("live");
    return res;
  }

  private move(next: ConnState): void {
    if (next === this.state) return;
    this.state = next;
    this.listeners.emit(next);
  }
}

function trimBase(url: string): string {
  return url.replace(/\/+$/, "");
}

function causeText(err: unknown): string {
  if (err instanceof Error) return err.message || err.name;
  return String(err);
}

async function readJson<T>(res: Response): Promise<T> {
  // A 204 says "done, nothing to tell"; reading it as JSON would report a success as a failure.
  if (res.status === 204) return null as T;
  const text = await res.text();
  try {
    return JSON.parse(text) as T;
  } catch (err) {
    // The request reached the service (the connection is live) but its answer is unreadable:
    // still a failure with a sentence, on the same channel as every other.
    throw new DeskError("bad_answer", FALLBACK_SENTENCE, res.status, { cause: causeText(err) });
  }
}

interface Refusal {
  code?: string;
  message?: string;
  extra: Record<string, unknown>;
}

/** The service's error object, read defensively: a body that is not what we expect gives the fallback. */
async function readRefusal(res: Response): Promise<Refusal> {
  let parsed: unknown;
  try {
    parsed = JSON.parse(await res.text());
  } catch {
    return { extra: {} };
  }
  const error =
    parsed && typeof parsed === "object" && !Array.isArray(parsed)
      ? (parsed as { error?: unknown }).error
      : undefined;
  if (!error || typeof error !== "object" || Array.isArray(error)) return { extra: {} };
  const { code, message, ...extra } = error as Record<string, unknown>;
  const text = typeof message === "string" && message.trim() !== "" ? message : undefined;
  return {
    code: code === undefined || code === null || code === "" ? undefined : String(code),
    message: text,
    extra,
  };
}
