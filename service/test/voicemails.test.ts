import { describe, expect, it } from "vitest";
import { HARBOR, refusal, shape, serviceForFile } from "./helpers.js";

const s = serviceForFile();

const T = `/api/desk/v1/t/${HARBOR}`;
type Row = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any
const list = async (token = s.owner) => (await s.h.call("GET", `${T}/voicemails`, { token })).body;

describe("the voicemail list", () => {
  it("gives every mailbox to the business scope, with the fields the client reads", async () => {
    const body = await list();
    expect(body.scope).toBe("business");
    expect(body.unheard).toBe(body.voicemails.filter((v: Row) => !v.heard).length);
    for (const v of body.voicemails as Row[]) {
      shape(v, {
        id: "string",
        caller_name: "string|null",
        caller_number: "string|null",
        for_person: "string|null",
        mailbox: "string",
        occurred_at: "string",
        duration_secs: "number",
        heard: "boolean",
        has_audio: "boolean",
        transcript: "string|null",
        transcript_status: "string",
        can_delete: "boolean",
      });
    }
    const statuses = new Set(body.voicemails.map((v: Row) => v.transcript_status));
    for (const s of ["empty", "failed", "off"]) expect(statuses.has(s)).toBe(true);
    expect(body.voicemails.some((v: Row) => !v.has_audio)).toBe(true);
    expect(new Set(body.voicemails.map((v: Row) => v.mailbox)).size).toBeGreaterThan(1);
  });

  it("gives an own-scope person only their mailbox", async () => {
    const body = await list(s.agent);
    expect(body.scope).not.toBe("business");
    expect(body.voicemails.length).toBeGreaterThan(0);
    for (const v of body.voicemails as Row[]) expect(v.mailbox).toBe("102");
  });
});

describe("hearing, playing and deleting", () => {
  it("marks heard and new, answering the new count", async () => {
    const vm = ((await list()).voicemails as Row[]).find((v) => !v.heard)!;
    const before = (await list()).unheard;
    const heard = await s.h.call("POST", `${T}/voicemails/${vm.id}/heard`, {
      token: s.owner,
      body: { heard: true },
    });
    expect(heard.body).toEqual({ unheard: before - 1 });
    const again = await s.h.call("POST", `${T}/voicemails/${vm.id}/heard`, {
      token: s.owner,
      body: { heard: true },
    });
    expect(again.body).toEqual({ unheard: before - 1 });
    const back = await s.h.call("POST", `${T}/voicemails/${vm.id}/heard`, {
      token: s.owner,
      body: { heard: false },
    });
    expect(back.body).toEqual({ unheard: before });
  });

  it("plays the audio as MP3, and says when there is none", async () => {
    const all = (await list()).voicemails as Row[];
    const withAudio = all.find((v) => v.has_audio)!;
    const res = await fetch(`${s.h.base}${T}/voicemails/${withAudio.id}/audio?format=mp3`, {
      headers: { Authorization: `Bearer ${s.owner}`, Accept: "audio/*" },
    });
    expect(res.status).toBe(200);
    expect(res.headers.get("content-type")).toBe("audio/mpeg");
    expect((await res.arrayBuffer()).byteLength).toBeGreaterThan(1000);
    const silent = await s.h.call(
      "GET",
      `${T}/voicemails/${all.find((v) => !v.has_audio)!.id}/audio?format=mp3`,
      { token: s.owner },
    );
    expect(silent.status).toBe(404);
    refusal(silent);
  });

  it("another mailbox's message is not found for an own-scope person", async () => {
    const others = ((await list()).voicemails as Row[]).find((v) => v.mailbox !== "102")!;
    const res = await s.h.call("POST", `${T}/voicemails/${others.id}/heard`, {
      token: s.agent,
      body: { heard: true },
    });
    expect(res.status).toBe(404);
  });

  it("deletes a message for good", async () => {
    const vm = ((await list()).voicemails as Row[]).find((v) => v.can_delete)!;
    const res = await s.h.call("DELETE", `${T}/voicemails/${vm.id}`, { token: s.owner });
    expect(res.body.message).toEqual(expect.any(String));
    expect(((await list()).voicemails as Row[]).some((v) => v.id === vm.id)).toBe(false);
  });

  it("refuses voicemail to a person with no call grant", async () => {
    const member = s.h.service.app.state.memberships.find((m) => m.userId === "u-agent")!;
    const saved = member.grants;
    member.grants = ["messages.view"];
    try {
      const res = await s.h.call("GET", `${T}/voicemails`, { token: s.agent });
      expect(res.status).toBe(403);
      expect(refusal(res).code).toBe("permission_denied");
    } finally {
      member.grants = saved;
    }
  });
});
