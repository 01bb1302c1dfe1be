// @vitest-environment node
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { hold, inTurn, refusal, startDesk, type Desk } from "./serve";

// Screen tests lean on how a request finds its route; a wrong match would answer a test's refusal
// to the wrong request and let a broken screen pass.
describe("the test service", () => {
  let desk: Desk;
  beforeAll(async () => {
    desk = await startDesk();
    desk.routes = {
      "GET /a/list": [200, { which: "any query" }],
      "GET /a/list?page=2": [200, { which: "page 2" }],
      "GET /a/:id": ({ params }) => [200, { which: `item ${params.id}` }],
      "GET /a/:id/audio": ({ params, query }) => [200, { which: `${params.id} as ${query.get("format")}` }],
      "POST /a/:id": ({ body }) => [200, { which: `posted ${String(body.n)}` }],
    };
  });
  afterAll(() => desk.close());
  const ask = async (path: string, init?: RequestInit) => {
    const res = await fetch(desk.origin + path, init);
    return [res.status, await res.json()];
  };

  it.each([
    ["a key without a query takes any query", "/a/list?page=1", "any query"],
    ["a key with a query takes only that address", "/a/list?page=2", "page 2"],
    ["an exact key wins over a pattern", "/a/list", "any query"],
    ["a pattern hands over its segment, decoded", "/a/k%201", "item k 1"],
    ["a pattern matches whole segments only", "/a/k1/audio?format=mp3", "k1 as mp3"],
  ])("%s", async (_why, path, which) => {
    expect(await ask(path)).toEqual([200, { which }]);
  });

  it("matches the method, hands over the JSON body, and refuses what no route names", async () => {
    expect(await ask("/a/k1", { method: "POST", body: JSON.stringify({ n: 3 }) })).toEqual([
      200,
      { which: "posted 3" },
    ]);
    expect((await ask("/a/k1/audio/more"))[0]).toBe(404);
    expect((await ask("/a/k1", { method: "DELETE" }))[0]).toBe(404);
  });

  it("answers in turn, and holds answers until released", async () => {
    desk.routes["GET /b"] = inTurn(refusal(503, "busy", "Busy."), [200, { n: 2 }]);
    expect((await ask("/b"))[0]).toBe(503);
    expect(await ask("/b")).toEqual([200, { n: 2 }]);
    expect(await ask("/b")).toEqual([200, { n: 2 }]);

    const held = hold([200, { late: true }]);
    desk.routes["GET /c"] = held.route;
    const pending = ask("/c");
    while (held.waiting === 0) await new Promise((r) => setTimeout(r, 5));
    held.release();
    expect(await pending).toEqual([200, { late: true }]);
  });
});
