// @vitest-environment node
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import {
  DeskClient,
  DeskError,
  FALLBACK_SENTENCE,
  INVALID_PATH_SENTENCE,
  OFFLINE_SENTENCE,
  SESSION_ENDED_SENTENCE,
  isApiPath,
  type ConnState,
} from "./client";

interface Seen {
  method: string;
  url: string;
  headers: IncomingMessage["headers"];
  body: string;
}

type Handler = (req: Seen, res: ServerResponse) => void;

let server: Server;
let base = "";
let seen: Seen[] = [];
let handler: Handler = (_req, res) => json(res, 200, { ok: true });

function json(res: ServerResponse, status: number, body: unknown) {
  res.writeHead(status, { "Content-Type": "application/json" });
  res.end(JSON.stringify(body));
}

beforeAll(async () => {
  server = createServer((req, res) => {
    let body = "";
    req.on("data", (chunk) => (body += chunk));
    req.on("end", () => {
      const entry = { method: req.method ?? "", url: req.url ?? "", headers: req.headers, body };
      seen.push(entry);
      handler(entry, res);
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(async () => {
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
});

afterEach(() => {
  seen = [];
  handler = (_req, res) => json(res, 200, { ok: true });
});

/** A client whose every state change is recorded. */
function watched(url = base) {
  const client = new DeskClient(url + "///");
  const states: ConnState[] = [];
  client.onConnection((s) => states.push(s));
  return { client, states };
}

async function failure(p: Promise<unknown>): Promise<DeskError> {
  try {
    await p;
  } catch (err) {
    if (err instanceof DeskError) return err;
    throw err;
  }
  throw new Error("expected the request to fail");
}

/** An address nothing listens on: a closed port on the loopback. */
async function deadBase(): Promise<string> {
  const s = createServer();
  await new Promise<void>((resolve) => s.listen(0, "127.0.0.1", resolve));
  const port = (s.address() as AddressInfo).port;
  await new Promise((resolve) => s.close(resolve));
  return `http://127.0.0.1:${port}`;
}

describe("isApiPath", () => {
  it.each([
    ["the plain API path", "/api/desk/v1/me", true],
    ["a business route with a query", "/api/desk/v1/t/abc/home?chat=1", true],
    ["an encoded dot after the query mark", "/api/desk/v1/t/abc/search?q=%2e%2e", true],
    ["an encoded slash after the query mark", "/api/desk/v1/t/abc/search?q=a%2Fb", true],
    ["two leading slashes", "//api/desk/v1/me", false],
    ["another host", "//evil.example/api/desk/v1/me", false],
    ["an absolute address", "https://evil.example/api/desk/v1/me", false],
    ["a .. segment", "/api/desk/v1/t/abc/../../../admin", false],
    ["a . segment", "/api/desk/v1/./me", false],
    ["a .. segment just before the fragment", "/api/desk/v1/t/..#x", false],
    ["an encoded slash in lower case", "/api/desk/v1/t/a%2fb/home", false],
    ["an encoded slash in upper case", "/api/desk/v1/t/a%2Fb/home", false],
    ["an encoded backslash", "/api/desk/v1/t/a%5Cb/home", false],
    ["an encoded dot", "/api/desk/v1/t/%2E%2E/home", false],
    ["a backslash", "/api/desk/v1/t\\..\\me", false],
    ["a backslash in the query", "/api/desk/v1/me?q=a\\b", false],
    ["another API version", "/api/desk/v2/me", false],
    ["the prefix without its slash", "/api/desk/v1", false],
    ["a lookalike prefix", "/api/desk/v1x/me", false],
    ["a dotted name that is not a dot segment", "/api/desk/v1/files/a..b", true],
    ["not text", 42, false],
    ["nothing", undefined, false],
  ])("%s", (_name, path, accepted) => {
    expect(isApiPath(path)).toBe(accepted);
  });
});

describe("the send routine", () => {
  it("refuses a path outside the API before any network activity, leaving the state alone", async () => {
    const { client, states } = watched();
    const err = await failure(client.get("//evil.example/api/desk/v1/me"));
    expect([err.code, err.status, err.message]).toEqual(["invalid_path", 0, INVALID_PATH_SENTENCE]);
    expect(seen).toHaveLength(0);
    expect(states).toEqual([]);
    expect(client.connection).toBe("offline");
  });

  it("sends the bearer token, the accepted kind and JSON, and never cookies", async () => {
    const { client } = watched();
    client.setToken("tok-1");
    handler = (_req, res) => {
      res.writeHead(200, { "Content-Type": "application/json", "Set-Cookie": "sid=1" });
      res.end(JSON.stringify({ id: 7 }));
    };
    expect(await client.post("/api/desk/v1/t/a/things", { name: "x" })).toEqual({ id: 7 });
    await client.get("/api/desk/v1/me");
    const [post, get] = seen;
    expect(post.method).toBe("POST");
    expect(post.headers.authorization).toBe("Bearer tok-1");
    expect(post.headers.accept).toBe("application/json");
    expect(post.headers["content-type"]).toBe("application/json");
    expect(JSON.parse(post.body)).toEqual({ name: "x" });
    expect(get.headers.cookie).toBeUndefined();
    expect(get.headers["content-type"]).toBeUndefined();
    expect(get.body).toBe("");
  });

  it.each([
    ["post", "POST"],
    ["patch", "PATCH"],
    ["put", "PUT"],
  ] as const)("%s without a body sends {}", async (op, method) => {
    const { client } = watched();
    await client[op]("/api/desk/v1/x");
    expect(seen[0].method).toBe(method);
    expect(seen[0].body).toBe("{}");
  });

  it("sends no Authorization header without a token", async () => {
    const { client } = watched();
    await client.get("/api/desk/v1/auth/providers");
    expect(seen[0].headers.authorization).toBeUndefined();
  });

  it("hands a 403 on with the service's code, sentence and extra, and stays live", async () => {
    const { client, states } = watched();
    handler = (_req, res) =>
      json(res, 403, {
        error: { code: "permission_denied", message: "You can't see this.", reason: "own_only" },
      });
    const err = await failure(client.get("/api/desk/v1/t/a/calls"));
    expect(err).toBeInstanceOf(DeskError);
    expect(err.name).toBe("DeskError");
    expect([err.code, err.status, err.message]).toEqual(["permission_denied", 403, "You can't see this."]);
    expect(err.extra).toEqual({ reason: "own_only" });
    expect(states).toEqual(["live"]);
  });

  it.each([
    ["a body that is not JSON", "<html>oops</html>", "upstream_failed", FALLBACK_SENTENCE, {}],
    ["an empty body", "", "upstream_failed", FALLBACK_SENTENCE, {}],
    [
      "an error without a message",
      JSON.stringify({ error: { code: "busy" } }),
      "busy",
      FALLBACK_SENTENCE,
      {},
    ],
    [
      "a blank message",
      JSON.stringify({ error: { message: "  " } }),
      "upstream_failed",
      FALLBACK_SENTENCE,
      {},
    ],
    [
      "an error that is not an object",
      JSON.stringify({ error: "nope" }),
      "upstream_failed",
      FALLBACK_SENTENCE,
      {},
    ],
    ["a JSON array", "[1,2]", "upstream_failed", FALLBACK_SENTENCE, {}],
    ["a numeric code", JSON.stringify({ error: { code: 12, message: "Twelve." } }), "12", "Twelve.", {}],
  ])("a 500 with %s falls back cleanly", async (_name, body, code, message, extra) => {
    const { client } = watched();
    handler = (_req, res) => {
      res.writeHead(500, { "Content-Type": "text/html" });
      res.end(body);
    };
    const err = await failure(client.get("/api/desk/v1/me"));
    expect([err.code, err.status, err.message, err.extra]).toEqual([code, 500, message, extra]);
    expect(client.connection).toBe("live");
  });

  it("a successful answer that is not JSON fails with a sentence, already live", async () => {
    const { client } = watched();
    handler = (_req, res) => {
      res.writeHead(200);
      res.end("not json");
    };
    const err = await failure(client.get("/api/desk/v1/me"));
    expect([err.code, err.status, err.message]).toEqual([
      "bad_answer",
      200,
      "Something went wrong. Try again in a moment.",
    ]);
    expect(client.connection).toBe("live");
  });

  it("reads a 204 as nothing rather than as a failure", async () => {
    const { client } = watched();
    handler = (_req, res) => {
      res.writeHead(204);
      res.end();
    };
    expect(await client.post("/api/desk/v1/t/a/calls/1/heard")).toBeNull();
  });
});

describe("the connection state", () => {
  it("moves offline → live → signed-out → live, each change heard once and in order", async () => {
    const { client, states } = watched();
    const order: string[] = [];
    client.onConnection(() => order.push("second"));
    client.onConnection(() => order.push("third"));
    client.setToken("tok");
    await client.get("/api/desk/v1/me");
    await client.get("/api/desk/v1/me");
    handler = (_req, res) =>
      json(res, 401, { error: { code: "unauthenticated", message: "Token expired." } });
    const err = await failure(client.get("/api/desk/v1/t/a/badges"));
    expect([err.code, err.status, err.message]).toEqual(["unauthenticated", 401, "Token expired."]);
    expect(client.token).toBeNull();
    handler = (_req, res) => json(res, 200, {});
    await client.get("/api/desk/v1/auth/providers");
    expect(states).toEqual(["live", "signed-out", "live"]);
    expect(order).toEqual(["second", "third", "second", "third", "second", "third"]);
  });

  it("a 401 without a sentence uses the client's own, and keeps the service's extra", async () => {
    const { client } = watched();
    handler = (_req, res) => json(res, 401, { error: { code: "unauthenticated", reason: "wrong" } });
    const err = await failure(client.post("/api/desk/v1/auth/login/verify", { code: "1" }));
    expect(err.message).toBe(SESSION_ENDED_SENTENCE);
    expect(err.extra).toEqual({ reason: "wrong" });
  });

  it("a 401 for an earlier token does not end the session of the token held now", async () => {
    const { client, states } = watched();
    client.setToken("old");
    let release: () => void = () => {};
    handler = (req, res) => {
      if (req.headers.authorization === "Bearer old") {
        release = () => json(res, 401, { error: { code: "unauthenticated", message: "Gone." } });
      } else json(res, 200, {});
    };
    const late = failure(client.get("/api/desk/v1/t/a/home"));
    await vi.waitFor(() => expect(seen).toHaveLength(1));
    client.setToken(null);
    client.setToken("new");
    await client.get("/api/desk/v1/me");
    release();
    const err = await late;
    expect(err.code).toBe("unauthenticated");
    expect(client.token).toBe("new");
    expect(client.connection).toBe("live");
    expect(states).toEqual(["signed-out", "live"]);
  });

  it("setting no token moves to signed-out; a request that reaches nobody leaves it there", async () => {
    const { client, states } = watched(await deadBase());
    client.setToken(null);
    const err = await failure(client.get("/api/desk/v1/me"));
    expect([err.code, err.status, err.message]).toEqual(["offline", 0, OFFLINE_SENTENCE]);
    expect(typeof err.extra.cause).toBe("string");
    expect(states).toEqual(["signed-out"]);
  });

  it("two failures in a row that reach nobody notify once", async () => {
    const { client, states } = watched();
    await client.get("/api/desk/v1/me");
    client.setBaseUrl(await deadBase());
    await failure(client.get("/api/desk/v1/me"));
    await failure(client.get("/api/desk/v1/me"));
    expect(states).toEqual(["live", "offline"]);
  });

  it("tryGet answers null on failure and moves only the state", async () => {
    const { client, states } = watched();
    handler = (_req, res) => json(res, 500, {});
    expect(await client.tryGet("/api/desk/v1/t/a/home")).toBeNull();
    expect(await client.tryGet("/api/desk/v1/../me")).toBeNull();
    handler = (_req, res) => json(res, 401, {});
    client.setToken("t");
    expect(await client.tryGet("/api/desk/v1/t/a/home")).toBeNull();
    expect(states).toEqual(["live", "signed-out"]);
  });

  it("a listener that throws does not stop the others", async () => {
    vi.useFakeTimers();
    try {
      const { client, states } = watched();
      client.onConnection(() => {
        throw new Error("broken screen");
      });
      const after: ConnState[] = [];
      client.onConnection((s) => after.push(s));
      client.setToken(null);
      expect(states).toEqual(["signed-out"]);
      expect(after).toEqual(["signed-out"]);
      expect(() => vi.runAllTimers()).toThrow("broken screen");
    } finally {
      vi.useRealTimers();
    }
  });

  it("unsubscribing stops the calls", () => {
    const client = new DeskClient(base);
    const heard: ConnState[] = [];
    const off = client.onConnection((s) => heard.push(s));
    off();
    client.setToken(null);
    expect(heard).toEqual([]);
  });
});

describe("cancelling", () => {
  it("a cancelled stream yields aborted and leaves the state alone", async () => {
    const { client, states } = watched();
    handler = (_req, res) => {
      res.writeHead(200, { "Content-Type": "text/event-stream" });
      res.write(": hello\n\n");
    };
    const ctl = new AbortController();
    const res = await client.stream("/api/desk/v1/t/a/events", ctl.signal);
    expect(seen[0].headers.accept).toBe("text/event-stream");
    expect(states).toEqual(["live"]);
    ctl.abort();
    await expect(res.text()).rejects.toBeTruthy();
    expect(client.connection).toBe("live");
  });

  it("a request cancelled before its answer is aborted, not offline", async () => {
    const { client, states } = watched();
    handler = () => {};
    const ctl = new AbortController();
    const pending = failure(client.get("/api/desk/v1/me", { signal: ctl.signal }));
    await vi.waitFor(() => expect(seen).toHaveLength(1));
    ctl.abort();
    const err = await pending;
    expect([err.code, err.status, err.message]).toEqual(["aborted", 0, "The request was cancelled."]);
    expect(states).toEqual([]);
  });
});

describe("deletes, bytes and forms", () => {
  it("del answers like every verb, and a refusal fails with the service's sentence", async () => {
    const { client } = watched();
    handler = (_req, res) => json(res, 200, { message: "Removed." });
    expect(await client.del("/api/desk/v1/t/a/people/1")).toEqual({ message: "Removed." });
    handler = (_req, res) =>
      json(res, 409, { error: { code: "conflict", message: "They own the account.", reason: "owner" } });
    const refused = await failure(client.del("/api/desk/v1/t/a/people/1"));
    expect([refused.code, refused.status, refused.message, refused.extra]).toEqual([
      "conflict",
      409,
      "They own the account.",
      { reason: "owner" },
    ]);
    expect(seen.map((s) => s.method)).toEqual(["DELETE", "DELETE"]);
  });

  it("del with an unreadable answer fails with a sentence too", async () => {
    const { client } = watched();
    handler = (_req, res) => {
      res.writeHead(200);
      res.end("{broken");
    };
    expect((await failure(client.del("/api/desk/v1/t/a/x"))).code).toBe("bad_answer");
  });

  it("getBlob names the kind it wants and keeps the bytes in memory", async () => {
    const { client } = watched();
    handler = (_req, res) => {
      res.writeHead(200, { "Content-Type": "application/pdf" });
      res.end(Buffer.from([37, 80, 68, 70]));
    };
    const blob = await client.getBlob("/api/desk/v1/t/a/faxes/1/pages");
    expect(seen[0].headers.accept).toBe("application/pdf");
    expect(new Uint8Array(await blob.arrayBuffer())).toEqual(new Uint8Array([37, 80, 68, 70]));
    await client.getBlob("/api/desk/v1/t/a/contacts/export", "text/csv");
    expect(seen[1].headers.accept).toBe("text/csv");
  });

  it("postBlob sends JSON and accepts audio by default", async () => {
    const { client } = watched();
    handler = (_req, res) => {
      res.writeHead(200, { "Content-Type": "audio/mpeg" });
      res.end(Buffer.from([1, 2]));
    };
    const blob = await client.postBlob("/api/desk/v1/t/a/greeting/speak", { text: "Hi" });
    expect(blob.size).toBe(2);
    expect(seen[0].headers.accept).toBe("audio/mpeg");
    expect(seen[0].headers["content-type"]).toBe("application/json");
    expect(JSON.parse(seen[0].body)).toEqual({ text: "Hi" });
  });

  it("postForm lets the form encoder choose the boundary", async () => {
    const { client } = watched();
    const form = new FormData();
    form.set("to", "+15550100199");
    await client.postForm("/api/desk/v1/t/a/faxes", form);
    expect(seen[0].headers["content-type"]).toMatch(/^multipart\/form-data; boundary=/);
    expect(seen[0].body).toContain("+15550100199");
  });

  it("a one-off bearer replaces the held token for that request only", async () => {
    const { client } = watched();
    await client.post("/api/desk/v1/auth/logout", undefined, { bearer: "captured" });
    expect(seen[0].headers.authorization).toBe("Bearer captured");
    expect(client.token).toBeNull();
  });

  it("a 401 for a one-off bearer leaves the state as it was", async () => {
    const { client } = watched();
    client.setToken(null);
    handler = (_req, res) => json(res, 401, {});
    await failure(client.post("/api/desk/v1/auth/logout", undefined, { bearer: "captured" }));
    expect(client.connection).toBe("signed-out");
  });
});

describe("the base address", () => {
  it("drops trailing slashes, at construction and when replaced", () => {
    const client = new DeskClient("https://portal.example///");
    expect(client.baseUrl).toBe("https://portal.example");
    client.setBaseUrl("http://127.0.0.1:3000/");
    expect(client.baseUrl).toBe("http://127.0.0.1:3000");
  });
});
