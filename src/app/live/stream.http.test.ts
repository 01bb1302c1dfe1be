// @vitest-environment node
import { createServer, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { DeskClient } from "../../api/client";
import { openLiveStream } from "./stream";

// The stream over real HTTP, through the real API client: its 401 and path rules hold here too.
describe("openLiveStream through DeskClient", () => {
  let server: Server;
  let base: string;
  const hits: string[] = [];
  const open = new Set<ServerResponse>();

  beforeAll(async () => {
    server = createServer((req, res) => {
      hits.push(`${req.url} ${req.headers.authorization ?? ""} ${req.headers.accept ?? ""}`);
      if (req.url?.includes("/t/gone/")) {
        res.writeHead(401, { "Content-Type": "application/json" });
        res.end(JSON.stringify({ error: { code: "unauthenticated", message: "Your session has ended." } }));
        return;
      }
      res.writeHead(200, { "Content-Type": "text/event-stream" });
      open.add(res);
      // A character split across two writes, and a CR LF split across them too.
      const bytes = Buffer.from("event: messages\r\ndata: café\r\n\r\n", "utf8");
      const cut = bytes.indexOf(0xc3) + 1;
      res.write(bytes.subarray(0, cut));
      setTimeout(() => res.write(bytes.subarray(cut)), 20);
      setTimeout(() => res.write("event: calls\r"), 40);
      setTimeout(() => res.write("\n\r\n"), 60);
    });
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
    base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  });

  afterAll(async () => {
    for (const res of open) res.end();
    await new Promise((resolve) => server.close(resolve));
  });

  it("reads events as they arrive, with the token and the event-stream Accept header", async () => {
    const client = new DeskClient(base);
    client.setToken("tok-1");
    const events: string[] = [];
    const held: boolean[] = [];
    const close = openLiveStream(
      client,
      "/api/desk/v1/t/acme/events",
      (k) => events.push(k),
      (h) => held.push(h),
    );
    await expect.poll(() => events, { timeout: 3_000 }).toEqual(["messages", "calls"]);
    expect(held).toEqual([true]);
    expect(hits.at(-1)).toBe("/api/desk/v1/t/acme/events Bearer tok-1 text/event-stream");
    close();
    await expect.poll(() => held).toEqual([true, false]);
  });

  it("a 401 signs the client out and the stream never asks again", async () => {
    const client = new DeskClient(base);
    client.setToken("tok-2");
    const before = hits.length;
    openLiveStream(
      client,
      "/api/desk/v1/t/gone/events",
      () => {},
      () => {},
    );
    await expect.poll(() => client.connection).toBe("signed-out");
    await new Promise((r) => setTimeout(r, 2_500));
    expect(hits.length - before).toBe(1);
  });

  it("a path outside the API is refused before anything is sent, for good", async () => {
    const client = new DeskClient(base);
    const before = hits.length;
    openLiveStream(
      client,
      "/api/desk/v1/t/../../events",
      () => {},
      () => {},
    );
    await new Promise((r) => setTimeout(r, 2_500));
    expect(hits.length).toBe(before);
  });
});
