import { describe, expect, it } from "vitest";
import { HARBOR, refusal, serviceForFile } from "./helpers.js";

// Bad input of every kind gets a 4xx with a sentence, and the service keeps answering.

const s = serviceForFile();

const T = `/api/desk/v1/t/${HARBOR}`;

describe("hostile input", () => {
  it.each<
    [string, string, string, { raw?: string; body?: unknown; headers?: Record<string, string> }, number]
  >([
    [
      "malformed JSON",
      "POST",
      "/api/desk/v1/auth/login",
      { raw: "{not json", headers: { "Content-Type": "application/json" } },
      400,
    ],
    ["a JSON array", "POST", "/api/desk/v1/auth/login", { body: [1, 2] }, 400],
    [
      "a JSON string",
      "POST",
      "/api/desk/v1/auth/login",
      { raw: '"hi"', headers: { "Content-Type": "application/json" } },
      400,
    ],
    [
      "a body that is not JSON",
      "POST",
      "/api/desk/v1/auth/login",
      { raw: "email=x", headers: { "Content-Type": "application/x-www-form-urlencoded" } },
      415,
    ],
    [
      "a missing field",
      "POST",
      "/api/desk/v1/auth/login",
      { body: { email: "owner@demo.velmaro.test" } },
      400,
    ],
    ["a number for text", "POST", "/api/desk/v1/auth/login", { body: { email: 42, password: "x" } }, 400],
    ["an object for text", "POST", `${T}/calls/dial`, { body: { to: { $gt: "" } } }, 400],
    ["letters to dial", "POST", `${T}/calls/dial`, { body: { to: "555-CALL-NOW" } }, 400],
    ["a string for a boolean", "POST", `${T}/voicemails/{voicemail}/heard`, { body: { heard: "yes" } }, 400],
    ["an unknown voicemail", "POST", `${T}/voicemails/vm0/heard`, { body: { heard: true } }, 404],
    ["an unknown call", "GET", `${T}/calls/c0`, {}, 404],
    ["an unknown contact", "GET", `${T}/contacts/nobody`, {}, 404],
    ["an unknown filter", "GET", `${T}/calls?show=everything`, {}, 400],
    ["an unknown range", "GET", `${T}/calls?range=forever`, {}, 400],
    ["a note too long", "POST", `${T}/calls/{call}/flag`, { body: { note: "x".repeat(281) } }, 400],
    [
      "a contact without a number",
      "POST",
      `${T}/contacts/save`,
      { body: { id: null, kind: "person", firstName: "A", numbers: [] } },
      400,
    ],
    [
      "a contact with a junk number",
      "POST",
      `${T}/contacts/save`,
      { body: { kind: "person", firstName: "A", numbers: [{ label: "Mobile", value: "<script>" }] } },
      400,
    ],
    [
      "tags that are not text",
      "POST",
      `${T}/contacts/save`,
      { body: { kind: "person", firstName: "A", number: "2395550111", tags: [{}] } },
      400,
    ],
    [
      "a kind that does not exist",
      "POST",
      `${T}/contacts/save`,
      { body: { kind: "robot", firstName: "A", number: "2395550111" } },
      400,
    ],
    ["a simulator kind that does not exist", "POST", "/__sim/arrive", { body: { kind: "pigeon" } }, 400],
    [
      "a simulator business that does not exist",
      "POST",
      "/__sim/arrive",
      { body: { kind: "text", tenant: "nope" } },
      404,
    ],
    ["a verifier of the wrong form", "POST", "/api/desk/v1/auth/sso", { body: { verifier: "short" } }, 400],
    ["an update version that is not one", "GET", "/desk/update/windows/x86_64/latest", {}, 400],
  ])("%s gives a 4xx with a sentence", async (_why, method, template, init, status) => {
    // real ids, so the refusal is about the body and not about an unknown record
    const biz = s.h.service.app.state.businesses.get(HARBOR)!;
    const path = template.replace("{voicemail}", biz.voicemails[0].id).replace("{call}", biz.calls[0].id);
    const res = await s.h.call(method, path, { token: s.owner, ...init });
    expect(res.status).toBe(status);
    refusal(res);
  });

  it("refuses a body over the limit without reading it all", async () => {
    const res = await s.h.call("POST", "/api/desk/v1/auth/login", {
      raw: "x".repeat(1_100_000),
      headers: { "Content-Type": "application/json" },
    });
    expect(res.status).toBe(413);
    expect(refusal(res).code).toBe("too_large");
  });

  it("keeps answering after all of it", async () => {
    expect((await s.h.call("GET", "/healthz")).status).toBe(200);
  });
});
