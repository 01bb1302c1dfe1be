// A small service of this folder's tests' own, over real HTTP through the real client: each route
// answers what the test sets, after the delay it sets, and every request is heard.
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { DeskClient } from "../../api/client";

export type Reply = { status: number; body?: unknown; delayMs?: number; type?: string };
export type Route = (req: { url: URL; body: Record<string, unknown> }) => Reply;

export interface TestService {
  client: DeskClient;
  /** "METHOD /path" (without the API prefix and tenant, without the query) → the answer. */
  routes: Map<string, Route>;
  heard: { method: string; path: string; query: URLSearchParams; body: Record<string, unknown> }[];
  close: () => Promise<void>;
}

export const TENANT = "acme";
const PREFIX = `/api/desk/v1/t/${TENANT}`;

export const refused = (status: number, message?: string): Reply => ({
  status,
  body: { error: { code: "refused", ...(message ? { message } : {}) } },
});

export async function startService(): Promise<TestService> {
  const routes = new Map<string, Route>();
  const heard: TestService["heard"] = [];
  const server: Server = createServer((req, res) => {
    let text = "";
    req.on("data", (c) => (text += c));
    req.on("end", () => {
      const url = new URL(req.url ?? "/", "http://x");
      const path = url.pathname.startsWith(PREFIX) ? url.pathname.slice(PREFIX.length) : url.pathname;
      let body: Record<string, unknown> = {};
      try {
        body = text ? JSON.parse(text) : {};
      } catch {
        // Heard as empty.
      }
      heard.push({ method: req.method ?? "", path, query: url.searchParams, body });
      const route = routes.get(`${req.method} ${path}`);
      const reply = route ? route({ url, body }) : refused(404, "Not here.");
      const send = () => {
        if (res.destroyed) return;
        res.writeHead(reply.status, { "Content-Type": reply.type ?? "application/json" });
        res.end(
          reply.body === undefined
            ? ""
            : typeof reply.body === "string"
              ? reply.body
              : JSON.stringify(reply.body),
        );
      };
      if (reply.delayMs) setTimeout(send, reply.delayMs);
      else send();
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const client = new DeskClient(`http://127.0.0.1:${(server.address() as AddressInfo).port}`);
  client.setToken("tok");
  return {
    client,
    routes,
    heard,
    close: async () => {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
