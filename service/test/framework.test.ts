import { request } from "node:http";
import { describe, expect, it } from "vitest";
import { parseMultipart } from "../src/http/body.js";
import { pathSegments } from "../src/http/router.js";
import { HARBOR, LAKESIDE, refusal, serviceForFile } from "./helpers.js";

const s = serviceForFile();

describe("the contract's edges", () => {
  it("answers /healthz", async () => {
    const res = await s.h.call("GET", "/healthz");
    expect(res.status).toBe(200);
    expect(res.body.ok).toBe(true);
  });

  it.each([
    ["an unknown address", "GET", "/api/desk/v1/nothing-here", 404, "not_found"],
    ["a method the address does not answer", "DELETE", "/healthz", 405, "method_not_allowed"],
    ["an encoded slash", "GET", "/api/desk/v1/t/harbor-dental%2Fx/context", 400, "bad_path"],
    ["an encoded backslash", "GET", "/api/desk/v1/t/a%5cb/context", 400, "bad_path"],
    ["a bad percent escape", "GET", "/api/desk/v1/t/%zz/context", 400, "bad_path"],
  ])("refuses %s with the error body", async (_why, method, path, status, code) => {
    const res = await s.h.call(method, path, { token: s.owner });
    expect(res.status).toBe(status);
    expect(refusal(res).code).toBe(code);
  });

  it.each(["/api/desk/v1/t/../context", "/api/desk/v1/t/%2e%2e/context", "/api/desk/v1/t/./context"])(
    "refuses the dot segments in %s as sent on the wire",
    async (path) => {
      const { status, body } = await rawGet(s.h.base, path);
      expect(status).toBe(400);
      expect(JSON.parse(body).error.code).toBe("bad_path");
    },
  );

  it("decodes path segments and refuses tricks before any route sees them", () => {
    expect(pathSegments("/api/desk/v1/t/harbor%20dental/home")).toEqual([
      "api",
      "desk",
      "v1",
      "t",
      "harbor dental",
      "home",
    ]);
    expect(pathSegments("/a//b")).toBeNull();
    expect(pathSegments("/a/%00/b")).toBeNull();
    expect(pathSegments("/a/./b")).toBeNull();
  });
});

describe("CORS", () => {
  it.each([
    ["the dev server", "http://127.0.0.1:1420", true],
    ["localhost on any port", "http://localhost:5173", true],
    ["the host's scheme", "app://velmaro", true],
    ["another site", "https://evil.example", false],
    ["a look-alike", "http://127.0.0.1.evil.example", false],
  ])("%s: allowed=%s", async (_why, origin, allowed) => {
    const res = await s.h.call("GET", "/healthz", { headers: { Origin: origin } });
    expect(res.headers.get("access-control-allow-origin")).toBe(allowed ? origin : null);
    const pre = await s.h.call("OPTIONS", "/api/desk/v1/me", {
      headers: {
        Origin: origin,
        "Access-Control-Request-Method": "GET",
        "Access-Control-Request-Headers": "authorization",
      },
    });
    expect(pre.status).toBe(allowed ? 204 : 403);
    if (allowed) expect(pre.headers.get("access-control-allow-headers")).toMatch(/Authorization/);
  });
});

describe("bearer tokens", () => {
  it.each([
    ["no header", undefined],
    ["an unknown token", "Bearer nothing-like-a-real-token-at-all"],
    ["a malformed header", "Basic abc"],
  ])("%s gives 401 with a sentence", async (_why, header) => {
    const res = await s.h.call("GET", "/api/desk/v1/me", {
      headers: header ? { Authorization: header } : {},
    });
    expect(res.status).toBe(401);
    expect(refusal(res).code).toBe("unauthenticated");
  });

  it("an expired token gives 401", async () => {
    const token = await s.h.login("owner");
    s.h.service.app.state.sessions.get(token)!.expiresAt = Date.now() - 1;
    const res = await s.h.call("GET", "/api/desk/v1/me", { token });
    expect(res.status).toBe(401);
    expect(refusal(res).message).toMatch(/expired/);
  });

  it("a logged-out token gives 401, and logout without a token is harmless", async () => {
    const token = await s.h.login("owner");
    expect((await s.h.call("POST", "/api/desk/v1/auth/logout", { token, body: {} })).status).toBe(200);
    expect((await s.h.call("GET", "/api/desk/v1/me", { token })).status).toBe(401);
    expect((await s.h.call("POST", "/api/desk/v1/auth/logout", { body: {} })).status).toBe(200);
  });
});

describe("business scope and grants", () => {
  it.each([
    ["somebody else's business", "agent", LAKESIDE, "/context", 403],
    ["a business that does not exist", "owner", "no-such-business", "/context", 403],
    ["a grant the agent lacks (dial)", "agent", HARBOR, "/calls/dial", 403],
  ])("%s is refused", async (_why, who, tenant, path, status) => {
    const token = who === "agent" ? s.agent : s.owner;
    const method = path === "/calls/dial" ? "POST" : "GET";
    const res = await s.h.call(method, `/api/desk/v1/t/${tenant}${path}`, {
      token,
      body: method === "POST" ? { to: "5550100199" } : undefined,
    });
    expect(res.status).toBe(status);
    expect(refusal(res).code).toBe("permission_denied");
  });

  it("gives the context of a business the person belongs to", async () => {
    const res = await s.h.call("GET", `/api/desk/v1/t/${HARBOR}/context`, { token: s.agent });
    expect(res.status).toBe(200);
    expect(res.body.tenant.name).toBe("Harbor Dental Care");
    expect(res.body.grants).toEqual(["calls.view_own", "messages.view", "contacts.view"]);
    expect(res.body.features.providers_rooms).toBe(true);
  });
});

describe("multipart bodies", () => {
  it("reads fields and files", () => {
    const raw = Buffer.from(
      '--XyZ\r\nContent-Disposition: form-data; name="to"\r\n\r\n(239) 555-0142\r\n' +
        '--XyZ\r\nContent-Disposition: form-data; name="file"; filename="a.pdf"\r\nContent-Type: application/pdf\r\n\r\n%PDF-1.4 body\r\n--XyZ--\r\n',
    );
    const form = parseMultipart(raw, "XyZ");
    expect(form.fields.to).toBe("(239) 555-0142");
    expect(form.files[0]).toMatchObject({ field: "file", fileName: "a.pdf", type: "application/pdf" });
    expect(form.files[0].bytes.toString()).toBe("%PDF-1.4 body");
  });

  it("refuses a form cut short", () => {
    expect(() =>
      parseMultipart(Buffer.from('--XyZ\r\nContent-Disposition: form-data; name="to"\r\n\r\nabc'), "XyZ"),
    ).toThrow(/could not be read/);
  });
});

/** A GET sent exactly as written: fetch would resolve dot segments before sending. */
function rawGet(base: string, path: string): Promise<{ status: number; body: string }> {
  return new Promise((resolve, reject) => {
    const url = new URL(base);
    const req = request({ host: url.hostname, port: url.port, path, method: "GET" }, (res) => {
      const chunks: Buffer[] = [];
      res.on("data", (c: Buffer) => chunks.push(c));
      res.on("end", () => resolve({ status: res.statusCode ?? 0, body: Buffer.concat(chunks).toString() }));
    });
    req.on("error", reject);
    req.end();
  });
}
