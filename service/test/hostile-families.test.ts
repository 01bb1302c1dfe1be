import { describe, expect, it } from "vitest";
import { HARBOR, refusal, serviceForFile } from "./helpers.js";

// Every write of the administration, scheduling and communications families, fed bad bodies:
// each answers a 4xx with a sentence, never a 5xx, and the service keeps answering.

const T = `/api/desk/v1/t/${HARBOR}`;

const s = serviceForFile();

const WRITES: [string, string][] = [
  ["POST", "/devices/dv0/action"],
  ["POST", "/devices/create"],
  ["PUT", "/devices/dv0/buttons"],
  ["POST", "/people/create"],
  ["PATCH", "/people/p-jordan"],
  ["PUT", "/hours"],
  ["POST", "/forwarding/start"],
  ["POST", "/forwarding/destinations"],
  ["PUT", "/me/forwarding"],
  ["PUT", "/greeting"],
  ["POST", "/greeting/preview"],
  ["POST", "/calendar/appointments"],
  ["POST", "/calendar/appointments/ap0/move"],
  ["POST", "/calendar/appointments/ap0/status"],
  ["POST", "/messages/read"],
  ["POST", "/messages/send"],
  ["PUT", "/messages/lines/ln-front/access"],
  ["POST", "/chat/direct"],
  ["POST", "/chat/group"],
  ["POST", "/chat/team"],
  ["POST", "/live-calls/take"],
  ["POST", "/live-calls/monitor"],
  ["POST", "/follow-ups"],
  ["POST", "/contacts/import"],
];

const BAD: [string, { raw?: string; body?: unknown; headers?: Record<string, string> }][] = [
  ["malformed JSON", { raw: '{"a":', headers: { "Content-Type": "application/json" } }],
  ["a JSON array", { body: [{ to: "x" }] }],
  [
    "numbers where text goes",
    {
      body: Object.fromEntries(
        "to from name email action mode kind step status text body id".split(" ").map((k) => [k, 7]),
      ),
    },
  ],
  [
    "objects where lists go",
    {
      body: {
        keys: {},
        weekly: {},
        special_dates: "all",
        to: { $ne: 1 },
        person_ids: "p-sam",
        media: 3,
        mapping: {},
      },
    },
  ],
  [
    "a form where JSON goes",
    { raw: "a=1&b=2", headers: { "Content-Type": "application/x-www-form-urlencoded" } },
  ],
];

describe("hostile input to the families", () => {
  it.each(WRITES.flatMap(([method, path]) => BAD.map(([why, init]) => [method, path, why, init] as const)))(
    "%s %s with %s gives a 4xx with a sentence",
    async (method, path, _why, init) => {
      const res = await s.h.call(method, `${T}${path}`, { token: s.owner, ...init });
      expect(res.status).toBeGreaterThanOrEqual(400);
      expect(res.status).toBeLessThan(500);
      refusal(res);
    },
  );

  it("survives random junk on every write", async () => {
    let seed = 42;
    const rand = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
    const junk = (depth: number): unknown => {
      const pick = Math.floor(rand() * 8);
      if (depth > 2 || pick < 2)
        return [null, true, -1, 1e308, "", "‮evil", "../../etc/passwd", "x".repeat(5000)][
          Math.floor(rand() * 8)
        ];
      if (pick < 5) return Array.from({ length: Math.floor(rand() * 4) }, () => junk(depth + 1));
      const keys = [
        "to",
        "from",
        "body",
        "keys",
        "weekly",
        "special_dates",
        "id",
        "action",
        "mode",
        "emoji",
        "date",
        "time",
        "durationMin",
        "enabled",
        "destination",
        "text",
        "options",
        "step",
        "uploads",
        "media",
        "label",
        "mac",
        "kind",
      ];
      return Object.fromEntries(
        Array.from({ length: 1 + Math.floor(rand() * 6) }, () => [
          keys[Math.floor(rand() * keys.length)],
          junk(depth + 1),
        ]),
      );
    };
    for (let round = 0; round < 6; round++) {
      for (const [method, path] of WRITES) {
        const res = await s.h.call(method, `${T}${path}`, { token: s.owner, body: junk(0) });
        expect(res.status, `${method} ${path}: ${res.text}`).toBeLessThan(500);
      }
    }
  });

  it.each([
    ["GET", "/calendar?date=../../etc"],
    ["GET", "/rooms?date=2030-13-40"],
    ["GET", "/chat/..%2f..%2fetc/members"],
    ["GET", "/messages/tm0/media/-1"],
    ["GET", "/messages/tm0/media/1e9"],
    ["GET", "/faxes/fx0/pdf"],
    ["GET", "/chat/ch0/files/up0"],
    ["GET", "/analytics?range=%00"],
    ["DELETE", "/chat/media?id=../../x"],
    ["DELETE", "/messages/lines/ln-front/access?user="],
  ])("%s %s gives a 4xx with a sentence", async (method, path) => {
    const res = await s.h.call(method, `${T}${path}`, { token: s.owner });
    expect(res.status).toBeGreaterThanOrEqual(400);
    expect(res.status).toBeLessThan(500);
    refusal(res);
  });

  it("keeps answering after all of it", async () => {
    expect((await s.h.call("GET", `${T}/devices`, { token: s.owner })).status).toBe(200);
  });
});
