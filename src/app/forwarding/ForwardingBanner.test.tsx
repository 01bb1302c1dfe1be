// The banner over real HTTP through the real client, against a small service of this file's own:
// the stop and its refusal, what `can_change` and the grant decide, and "Change".
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { act, configure, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { DeskClient } from "../../api/client";
import type { ForwardingResponse } from "../../api/forwarding";
import { frameState, navigate } from "../frame";
import { forwardingAnswer, forwardingTo } from "./fixtures";
import { ForwardingBanner } from "./ForwardingBanner";

// A first draw over real HTTP can take longer than a second on a busy machine.
configure({ asyncUtilTimeout: 5_000 });
vi.setConfig({ testTimeout: 20_000 });

const held = vi.hoisted(() => ({ session: null as unknown }));
vi.mock("../session", async (original) => ({
  ...(await original<typeof import("../session")>()),
  useSession: () => held.session,
}));

let server: Server;
let client: DeskClient;
let now: ForwardingResponse;
let refuseStop = false;
let holdStop: Promise<void> = Promise.resolve();
const asked: string[] = [];

const ON = () => forwardingAnswer({ state: "on", forwarding: forwardingTo() });

beforeAll(async () => {
  server = createServer((req, res) => {
    const send = (status: number, body: unknown) => {
      res.writeHead(status, { "Content-Type": "application/json" });
      res.end(JSON.stringify(body));
    };
    req.resume();
    req.on("end", () => {
      const route = `${req.method} ${req.url}`;
      asked.push(route);
      if (route === "GET /api/desk/v1/t/acme/forwarding") return send(200, now);
      if (route === "POST /api/desk/v1/t/acme/forwarding/stop") {
        void holdStop.then(() => {
          if (refuseStop)
            return send(502, {
              error: { code: "upstream_failed", message: "The phone system did not answer." },
            });
          now = forwardingAnswer();
          send(200, { message: "Forwarding is off. Calls ring here again." });
        });
        return;
      }
      send(404, { error: { code: "not_found", message: "No such route." } });
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  client = new DeskClient(`http://127.0.0.1:${(server.address() as AddressInfo).port}`);
  client.setToken("tok");
});

afterAll(async () => {
  await new Promise((resolve) => server.close(resolve));
});

const signIn = (grants: string[]) => {
  held.session = { client, tenantId: "acme", can: (g: string) => grants.includes(g) };
};

beforeEach(() => {
  now = ON();
  refuseStop = false;
  holdStop = Promise.resolve();
  asked.length = 0;
  signIn(["numbers.view"]);
  navigate("home");
});

const bar = () => screen.getByRole("status");

describe("ForwardingBanner", () => {
  it("turns forwarding off, reads again through the signal, and goes", async () => {
    let letGo = () => {};
    holdStop = new Promise((resolve) => (letGo = resolve));
    render(<ForwardingBanner />);
    expect(await screen.findByText("All calls are going to Coastal Answering Service")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Turn off" }));
    const busy = await screen.findByRole("button", { name: "Turning off…" });
    expect((busy as HTMLButtonElement).disabled).toBe(true);
    await act(async () => letGo());
    await waitFor(() => expect(bar().textContent).toBe(""));
    expect(asked.filter((r) => r.startsWith("GET"))).toHaveLength(2);
  });

  it("says nothing when the stop is refused, and stays up: forwarding is still on", async () => {
    refuseStop = true;
    render(<ForwardingBanner />);
    fireEvent.click(await screen.findByRole("button", { name: "Turn off" }));
    await waitFor(() => expect(screen.getByRole("button", { name: "Turn off" })).toBeTruthy());
    expect(bar().textContent).toContain("All calls are going to Coastal Answering Service");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("opens Forwarding from Change", async () => {
    render(<ForwardingBanner />);
    fireEvent.click(await screen.findByRole("button", { name: "Change" }));
    expect(frameState().area).toBe("forwarding");
  });

  it("offers no buttons to somebody who may not change forwarding", async () => {
    now = { ...ON(), can_change: false };
    render(<ForwardingBanner />);
    expect(await screen.findByText("All calls are going to Coastal Answering Service")).toBeTruthy();
    expect(screen.queryByRole("button")).toBeNull();
  });

  it("reads nothing and shows nothing without the numbers grant", async () => {
    signIn(["calls.view"]);
    render(<ForwardingBanner />);
    await new Promise((r) => setTimeout(r, 50));
    expect(asked).toEqual([]);
    expect(bar().textContent).toBe("");
  });
});
