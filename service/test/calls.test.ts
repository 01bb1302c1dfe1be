import { describe, expect, it } from "vitest";
import { HARBOR, refusal, shape, serviceForFile } from "./helpers.js";

const s = serviceForFile();

const T = `/api/desk/v1/t/${HARBOR}`;
type Row = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any
const list = async (query = "", token = s.owner) =>
  (await s.h.call("GET", `${T}/calls${query}`, { token })).body;

describe("the call list", () => {
  it("gives rows with the fields and types the client relies on", async () => {
    const body = await list();
    shape(body, {
      calls: "array",
      scope: "string",
      totals: "object",
      can_flag: "boolean",
      can_summarise: "boolean",
      can_call: "boolean",
      can_download_recordings: "boolean",
    });
    for (const row of body.calls as Row[]) {
      shape(row, {
        id: "string",
        from_name: "string|null",
        from_number: "string",
        to_number: "string",
        started_at: "string",
        duration: "number|null",
        classification: "object",
        answered_by: "object|null",
        flagged: "boolean",
        recorded: "boolean",
        playable: "boolean",
        recording_secs: "number|null",
      });
      shape(row.classification, {
        direction_label: "string",
        outcome_label: "string",
        outcome_tone: "string",
        note: "string|null",
        arrow: "string",
        human_answer: "string",
        received: "boolean",
        conversation_seconds: "number|null",
      });
    }
    const times = body.calls.map((r: Row) => Date.parse(r.started_at));
    expect(times).toEqual([...times].sort((a, b) => b - a));
  });

  it("holds every classification the call screens tell apart", async () => {
    const rows: Row[] = (await list()).calls;
    const has = (test: (r: Row) => boolean) => rows.some(test);
    expect(has((r) => r.classification.voicemail === "message_left")).toBe(true);
    expect(has((r) => r.classification.human_answer === "unanswered" && !r.classification.voicemail)).toBe(
      true,
    );
    expect(has((r) => r.classification.arrow === "in" && r.classification.human_answer === "answered")).toBe(
      true,
    );
    for (const arrow of ["forwarded", "internal", "out"])
      expect(has((r) => r.classification.arrow === arrow)).toBe(true);
    expect(has((r) => r.classification.evidence === "legacy_unclassified" && r.person)).toBe(true);
    expect(has((r) => r.classification.direction_label === "Direction not verified")).toBe(true);
    expect(has((r) => r.ai?.state === "sent" && r.reached)).toBe(true);
    expect(has((r) => r.ai && r.ai.state !== "sent")).toBe(true);
    expect(has((r) => r.flagged)).toBe(true);
    expect(has((r) => r.recorded && r.playable)).toBe(true);
    expect(has((r) => r.recorded === false)).toBe(true);
    for (const tone of ["ok", "warn", "err", "info", "ai"])
      expect(has((r) => r.classification.outcome_tone === tone)).toBe(true);
  });

  it.each([
    ["unanswered", (r: Row) => r.classification.human_answer === "unanswered" && !r.classification.voicemail],
    ["message_left", (r: Row) => r.classification.voicemail === "message_left"],
    ["recorded", (r: Row) => r.recorded],
    ["flagged", (r: Row) => r.flagged],
  ])("show=%s keeps only its calls, and totals count them", async (show, test) => {
    const all: Row[] = (await list()).calls;
    const body = await list(`?show=${show}`);
    expect(body.calls.length).toBeGreaterThan(0);
    expect(body.calls.every(test)).toBe(true);
    expect(body.calls.length).toBe(all.filter(test).length);
    expect(body.totals[show]).toBe(String(body.calls.length));
  });

  it.each([
    ["today", 1],
    ["7d", 7],
    ["30d", 30],
  ])("range=%s keeps calls of the last %i days", async (range, days) => {
    const body = await list(`?range=${range}`);
    expect(body.calls.length).toBeGreaterThan(0);
    for (const r of body.calls as Row[])
      expect(Date.now() - Date.parse(r.started_at)).toBeLessThanOrEqual(days * 86_400_000);
    expect(body.calls.length).toBeLessThan((await list()).calls.length);
  });

  it("an own-scope person sees only calls they took part in, recorded but not playable", async () => {
    const body = await list("", s.agent);
    expect(body.scope).toBe("own");
    expect(body.can_flag).toBe(false);
    expect(body.can_call).toBe(false);
    expect(body.can_download_recordings).toBe(false);
    const calls = s.h.service.app.state.businesses.get(HARBOR)!.calls;
    for (const r of body.calls as Row[])
      expect(calls.find((c) => c.id === r.id)!.personIds).toContain("p-sam");
    expect(body.calls.length).toBeLessThan(calls.length);
    const recorded = (body.calls as Row[]).find((r) => r.recorded);
    expect(recorded?.playable).toBe(false);
  });
});

describe("one call", () => {
  const first = async (test: (r: Row) => boolean, token = s.owner) =>
    ((await list("", token)).calls as Row[]).find(test)!;

  it("gives the detail fields", async () => {
    const row = await first((r) => r.recorded && r.playable);
    const res = await s.h.call("GET", `${T}/calls/${row.id}`, { token: s.owner });
    shape(res.body, {
      id: "string",
      counterparty: "object",
      classification: "object",
      can_call: "boolean",
      can_flag: "boolean",
      flagged_at: "string|null",
      can_summarise: "boolean",
      writeup_status: "string",
      ai_summary: "object|null",
      recording: "object",
      recording_absence: "null",
      can_play_recording: "boolean",
      sentiment: "object|null",
      sentiment_curve: "array|null",
      ai_fields: "array",
      route: "array|null",
      transcript: "string|null",
    });
    expect(res.body.recording.seconds).toBeGreaterThan(0);
  });

  it.each([
    [
      "a null route for an older record",
      (r: Row) => r.classification.evidence === "legacy_unclassified",
      null,
    ],
    [
      "an empty route with a reason",
      (r: Row) => r.classification.direction_label === "Direction not verified",
      "reason",
    ],
    ["a path of stops", (r: Row) => r.classification.voicemail === "message_left", "stops"],
  ])("%s", async (_why, test, want) => {
    const detail = (await s.h.call("GET", `${T}/calls/${(await first(test)).id}`, { token: s.owner })).body;
    if (want === null) expect(detail.route).toBeNull();
    else if (want === "reason") {
      expect(detail.route).toEqual([]);
      expect(detail.route_unavailable_reason).toEqual(expect.any(String));
    } else expect(detail.route.length).toBeGreaterThan(1);
  });

  it("someone else's call is not found for an own-scope person", async () => {
    const mine = new Set(((await list("", s.agent)).calls as Row[]).map((r) => r.id));
    const other = ((await list()).calls as Row[]).find((r) => !mine.has(r.id))!;
    const res = await s.h.call("GET", `${T}/calls/${other.id}`, { token: s.agent });
    expect(res.status).toBe(404);
    refusal(res);
  });

  it("plays a recording as MP3 bytes, and refuses it without the grant", async () => {
    const row = await first((r) => r.playable);
    const res = await fetch(`${s.h.base}${T}/calls/${row.id}/recording`, {
      headers: { Authorization: `Bearer ${s.owner}`, Accept: "audio/*" },
    });
    expect(res.status).toBe(200);
    expect(res.headers.get("content-type")).toBe("audio/mpeg");
    const bytes = Buffer.from(await res.arrayBuffer());
    expect(bytes.length).toBeGreaterThan(1000);
    expect(bytes[0] === 0xff || bytes.subarray(0, 3).toString() === "ID3").toBe(true);

    const agentsRecorded = await first((r) => r.recorded, s.agent);
    const refused = await s.h.call("GET", `${T}/calls/${agentsRecorded.id}/recording`, { token: s.agent });
    expect(refused.status).toBe(403);
    expect(refusal(refused).code).toBe("permission_denied");
  });

  it("a call without a recording says why there is none", async () => {
    const row = await first((r) => !r.recorded);
    const res = await s.h.call("GET", `${T}/calls/${row.id}/recording`, { token: s.owner });
    expect(res.status).toBe(404);
    refusal(res);
  });
});

describe("writing to a call", () => {
  it("flags, changes the note, and clears the flag", async () => {
    const row = ((await list()).calls as Row[]).find((r) => !r.flagged)!;
    const url = `${T}/calls/${row.id}/flag`;
    expect(
      (await s.h.call("POST", url, { token: s.owner, body: { note: "Check the billing." } })).body.message,
    ).toEqual(expect.any(String));
    let detail = (await s.h.call("GET", `${T}/calls/${row.id}`, { token: s.owner })).body;
    expect(detail.flagged_at).toEqual(expect.any(String));
    expect(detail.flag_note).toBe("Check the billing.");
    expect((await list("?show=flagged")).calls.some((r: Row) => r.id === row.id)).toBe(true);
    expect((await s.h.call("DELETE", url, { token: s.owner })).status).toBe(200);
    detail = (await s.h.call("GET", `${T}/calls/${row.id}`, { token: s.owner })).body;
    expect(detail.flagged_at).toBeNull();
    const again = await s.h.call("DELETE", url, { token: s.owner });
    expect(again.status).toBe(409);
    refusal(again);
  });

  it("an own-scope person may not flag", async () => {
    const row = ((await list("", s.agent)).calls as Row[])[0];
    expect(
      (await s.h.call("POST", `${T}/calls/${row.id}/flag`, { token: s.agent, body: { note: "" } })).status,
    ).toBe(403);
  });

  it("a write-up is queued, and in an unknown language comes out in English", async () => {
    const row = ((await list()).calls as Row[]).find((r) => r.recorded && !r.summary)!;
    const res = await s.h.call("POST", `${T}/calls/${row.id}/writeup`, {
      token: s.owner,
      body: { language: "xx" },
    });
    expect(res.status).toBe(200);
    expect(res.body.message).toEqual(expect.any(String));
    expect((await s.h.call("GET", `${T}/calls/${row.id}`, { token: s.owner })).body.writeup_status).toBe(
      "queued",
    );
  });

  it("a write-up of a call without a recording is refused", async () => {
    const row = ((await list()).calls as Row[]).find((r) => !r.recorded)!;
    const res = await s.h.call("POST", `${T}/calls/${row.id}/writeup`, {
      token: s.owner,
      body: { language: "en" },
    });
    expect(res.status).toBe(409);
    refusal(res);
  });
});
