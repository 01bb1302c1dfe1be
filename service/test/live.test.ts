import { describe, expect, it } from "vitest";
import { HARBOR, LAKESIDE, refusal, shape, serviceForFile } from "./helpers.js";

const s = serviceForFile({ fresh: true, overrides: { heartbeatMs: 150 } });

const T = (tenant = HARBOR) => `/api/desk/v1/t/${tenant}`;
const get = (path: string, token = s.owner) => s.h.call("GET", path, { token });
const arrive = (kind: string, tenant?: string) =>
  s.h.call("POST", "/__sim/arrive", { body: { kind, tenant } });

describe("home", () => {
  it("lists every kind of waiting item, newest first, with the fields the client reads", async () => {
    const res = await get(`${T()}/home?chat=1`);
    expect(res.status).toBe(200);
    const kinds = new Set(res.body.needs.map((n: { kind: string }) => n.kind));
    expect([...kinds].sort()).toEqual([
      "chat_unread",
      "fax_failed",
      "fax_in",
      "message_failed",
      "message_in",
      "unanswered_call",
      "voicemail",
    ]);
    for (const n of res.body.needs)
      shape(n, { kind: "string", id: "string", who: "string", detail: "string", at: "string" });
    const times = res.body.needs.map((n: { at: string }) => Date.parse(n.at));
    expect(times).toEqual([...times].sort((a, b) => b - a));
    expect(res.body.calls_scope).toBe("business");
    shape(res.body.today, {
      calls: "number",
      received: "number",
      unanswered: "number",
      message_left: "number",
    });
    shape(res.body.phones, {
      registered: "number",
      total: "number",
      not_checked_recently: "number",
      never_seen: "number",
    });
  });

  it("leaves Team Chat out unless asked with chat=1", async () => {
    const res = await get(`${T()}/home`);
    expect(res.body.needs.some((n: { kind: string }) => n.kind === "chat_unread")).toBe(false);
  });

  it("shows an own-scope person only their own calls and texts, and no business figures", async () => {
    const res = await get(`${T()}/home?chat=1`, s.agent);
    expect(res.body.calls_scope).toBe("own");
    expect(res.body.today).toBeUndefined();
    const kinds = new Set(res.body.needs.map((n: { kind: string }) => n.kind));
    expect(kinds.has("fax_in")).toBe(false);
    expect(kinds.has("unanswered_call")).toBe(false); // nobody rang the agent's extension and missed
    const texts = res.body.needs.filter((n: { kind: string }) => n.kind === "message_in");
    expect(texts.map((n: { who: string }) => n.who)).not.toContain("Grace Bell"); // the billing line is not the agent's
  });

  it("a heard voicemail leaves Needs you and the counts", async () => {
    const before = await get(`${T()}/home?chat=1`);
    const vm = before.body.needs.find((n: { kind: string }) => n.kind === "voicemail");
    const badges = (await get(`${T()}/badges`)).body;
    await s.h.call("POST", `${T()}/voicemails/${vm.id}/heard`, { token: s.owner, body: { heard: true } });
    const after = await get(`${T()}/home?chat=1`);
    expect(after.body.needs.some((n: { id: string }) => n.id === vm.id)).toBe(false);
    const later = (await get(`${T()}/badges`)).body;
    expect(later.voicemail).toBe(badges.voicemail - 1);
    expect(later.total).toBe(after.body.needs.length);
  });
});

describe("badges and attention", () => {
  it("badges carry the person's counts", async () => {
    const res = await get(`${T()}/badges`);
    shape(res.body, {
      total: "number",
      sms: "number",
      chat: "number",
      voicemail: "number",
      follow_ups: "object",
      can: "object",
    });
    shape(res.body.follow_ups, { open: "number", mine: "number" });
    expect(res.body.can).toEqual({ voicemail: true, sms: true, chat: true });
    expect(res.body.sms).toBeGreaterThan(0);
  });

  it("attention counts texts and Team Chat in one unit", async () => {
    const res = await get(`${T()}/messaging/attention`);
    expect(res.body.total).toBe(res.body.messages.waiting + res.body.chat.waiting);
    expect(res.body.chat.unread).toBeGreaterThanOrEqual(res.body.chat.waiting);
  });
});

describe("arrivals", () => {
  it("a simulated text appears in incoming with the service's clock", async () => {
    const made = await arrive("text");
    const res = await get(`${T()}/incoming`);
    expect(res.body.window_ms).toBe(120_000);
    expect(Math.abs(Date.parse(res.body.now) - Date.now())).toBeLessThan(5_000);
    const item = res.body.items.find((i: { id: string }) => i.id === made.body.id);
    shape(item, {
      kind: "string",
      id: "string",
      number: "string",
      who: "string",
      detail: "string",
      at: "string",
    });
    expect(item.kind).toBe("text");
  });

  it("a simulated chat message carries its thread", async () => {
    const made = await arrive("chat");
    const item = (await get(`${T()}/incoming`)).body.items.find((i: { id: string }) => i.id === made.body.id);
    expect(item).toMatchObject({ kind: "chat", thread_id: made.body.thread_id });
  });

  it.each(["incoming", "events"])("%s is not offered by the second business (404)", async (route) => {
    const res = await get(`${T(LAKESIDE)}/${route}`);
    expect(res.status).toBe(404);
    refusal(res);
  });
});

describe("the event stream", () => {
  /** Reads the stream until `until` holds of what has arrived, or the time runs out. */
  async function readStream(
    token: string,
    until: (text: string) => boolean,
    ms: number,
    act?: () => Promise<unknown>,
  ) {
    const ac = new AbortController();
    const res = await fetch(`${s.h.base}${T()}/events`, {
      headers: { Authorization: `Bearer ${token}`, Accept: "text/event-stream" },
      signal: ac.signal,
    });
    expect(res.status).toBe(200);
    expect(res.headers.get("content-type")).toMatch(/^text\/event-stream/);
    const reader = res.body!.getReader();
    let text = "";
    let ended = false;
    const timer = setTimeout(() => ac.abort(), ms);
    const acting = act?.();
    try {
      while (!until(text)) {
        const { value, done } = await reader.read();
        if (done) {
          ended = true;
          break;
        }
        text += new TextDecoder().decode(value);
      }
    } catch {
      // aborted: the time ran out
    } finally {
      clearTimeout(timer);
      ac.abort();
    }
    await acting;
    return { text, ended };
  }

  it.each([
    ["text", "messages"],
    ["chat", "messages"],
    ["call", "calls"],
    ["voicemail", "calls"],
    ["fax", "faxes"],
  ])("delivers a %s arrival as a named %s event within a second", async (kind, event) => {
    // the read gives up after a second, so a late event fails the test
    const { text } = await readStream(
      s.owner,
      (t) => t.includes(`event: ${event}\n`),
      1_000,
      () => arrive(kind),
    );
    expect(text).toContain(`event: ${event}\ndata: `);
  });

  it("sends comment heartbeats", async () => {
    const { text } = await readStream(s.owner, (t) => t.includes(": heartbeat\n\n"), 2_000);
    expect(text).toContain(": heartbeat\n\n");
  });

  it("ends the stream once its token is signed out", async () => {
    const token = await s.h.login("owner");
    const { text, ended } = await readStream(
      token,
      () => false,
      3_000,
      () => s.h.call("POST", "/api/desk/v1/auth/logout", { token, body: {} }),
    );
    // ended by the service at its next heartbeat, not by the reader giving up
    expect(ended).toBe(true);
    expect(text.startsWith(": connected")).toBe(true);
    expect((await s.h.call("GET", `${T()}/events`, { token })).status).toBe(401);
  });

  it("refuses a stream without a token", async () => {
    const res = await s.h.call("GET", `${T()}/events`);
    expect(res.status).toBe(401);
  });
});

describe("dialling", () => {
  it.each([
    ["a ten-digit number", "5550100199", 200],
    ["an E.164 number", "+15550100199", 200],
    ["too few digits", "12", 400],
    ["a formatted number (the client sends digits)", "(555) 010-0199", 400],
  ])("%s", async (_why, to, status) => {
    const res = await s.h.call("POST", `${T()}/calls/dial`, { token: s.owner, body: { to } });
    expect(res.status).toBe(status);
    if (status === 200) expect(res.body.message).toMatch(/desk phone/);
    else refusal(res);
  });

  it("rings the desk phone: a live call appears at once", async () => {
    await s.h.call("POST", `${T()}/calls/dial`, { token: s.owner, body: { to: "+12395550142" } });
    const live = s.h.service.app.state.businesses.get(HARBOR)!.liveCalls;
    expect(live.at(-1)).toMatchObject({ direction: "outbound", to: "+12395550142", state: "ringing" });
  });
});
