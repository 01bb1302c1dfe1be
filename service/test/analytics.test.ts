import { describe, expect, it } from "vitest";
import { HARBOR, refusal, shape, serviceForFile } from "./helpers.js";

const T = `/api/desk/v1/t/${HARBOR}`;

const s = serviceForFile();

const TOTALS = Object.fromEntries(
  [
    "calls",
    "received",
    "outgoing",
    "internal",
    "incoming",
    "forwarded",
    "older",
    "determined",
    "answered",
    "unanswered",
    "messages",
    "talkSum",
    "talkN",
  ].map((k) => [k, "number"]),
);

describe("analytics", () => {
  it.each([
    ["today", "hour", null],
    ["7d", "day", 7],
    ["30d", "day", 30],
    ["90d", "day", 90],
  ] as const)("reports %s by the %s, adding up", async (range, bucket, buckets) => {
    const res = await s.h.call("GET", `${T}/analytics?range=${range}`, { token: s.owner });
    expect(res.status).toBe(200);
    shape(res.body, { people: "array", report: "object" });
    const r = res.body.report;
    shape(r, {
      range: "string",
      own: "boolean",
      timezone: "string",
      calls: "object",
      messaging: "object",
      fax: "object",
      latest_call_age_seconds: "number",
    });
    shape(r.calls.now, TOTALS);
    shape(r.calls.before, TOTALS);
    expect(r.calls.bucket).toBe(bucket);
    if (buckets) expect(r.calls.series).toHaveLength(buckets);
    expect(r.calls.series[0].at).toMatch(/^\d{4}-\d{2}-\d{2} \d{2}/);
    // every figure is the service's count of the same calls, so the parts add up
    const sum = (key: string) =>
      r.calls.series.reduce((n: number, b: Record<string, number>) => n + b[key], 0);
    expect(sum("total")).toBe(r.calls.now.calls);
    expect(sum("answered")).toBe(r.calls.now.answered);
    expect(r.calls.now.determined).toBe(r.calls.now.answered + r.calls.now.unanswered + r.calls.now.messages);
    expect(r.calls.heat).toHaveLength(7);
    expect(r.calls.heat.every((row: number[]) => row.length === 24)).toBe(true);
    expect(r.calls.heat.flat().reduce((a: number, b: number) => a + b, 0)).toBe(r.calls.now.received);
    shape(r.messaging.delivered, {
      state: "string",
      numerator: "number",
      denominator: "number",
      denominatorLabel: "string",
    });
  });

  it("has something to compare with over three months", async () => {
    const r = (await s.h.call("GET", `${T}/analytics?range=90d`, { token: s.owner })).body.report;
    expect(r.calls.now.calls).toBeGreaterThan(100);
    expect(r.calls.callers.length).toBeGreaterThan(3);
    shape(r.calls.people[0], {
      name: "string",
      extension: "string|null",
      calls: "number",
      outgoing: "number",
      connected: "number",
      internal: "number",
      talkSum: "number",
      talkN: "number",
      last: "string",
    });
  });

  it("narrows to one person", async () => {
    const all = (await s.h.call("GET", `${T}/analytics?range=90d`, { token: s.owner })).body.report;
    const one = (await s.h.call("GET", `${T}/analytics?range=90d&who=p-sam`, { token: s.owner })).body.report;
    expect(one.calls.now.calls).toBeGreaterThan(0);
    expect(one.calls.now.calls).toBeLessThan(all.calls.now.calls);
    expect(one.calls.people.map((p: { name: string }) => p.name)).toEqual(["Sam Rivera"]);
  });

  it.each<[string, string, number]>([
    ["a period it does not know", "?range=1y", 400],
    ["somebody not on the account", "?who=p-mike", 400],
  ])("refuses %s", async (_why, query, status) => {
    const res = await s.h.call("GET", `${T}/analytics${query}`, { token: s.owner });
    expect(res.status).toBe(status);
    refusal(res);
  });

  it("refuses a person without the analytics grant", async () => {
    const res = await s.h.call("GET", `${T}/analytics`, { token: s.agent });
    expect(res.status).toBe(403);
    expect(refusal(res).code).toBe("permission_denied");
  });
});
