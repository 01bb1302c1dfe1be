// Forward my calls over real HTTP through the real client, against a small service of this file's
// own: no extension, refusals, and the quiet re-reads that must leave the person's typing alone.
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { configure, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { DeskClient } from "../../api/client";
import type { MyForwardingResponse } from "../../api/forwarding";
import MyForwardingScreen from "./MyForwardingScreen";

// A first draw over real HTTP can take longer than a second on a busy machine.
configure({ asyncUtilTimeout: 5_000 });
vi.setConfig({ testTimeout: 20_000 });

const held = vi.hoisted(() => ({ session: null as unknown }));
vi.mock("../../app/session", async (original) => ({
  ...(await original<typeof import("../../app/session")>()),
  useSession: () => held.session,
}));

type Reply = { status: number; body: unknown };
let server: Server;
let reads: Reply[];
let writes: Reply[];
const sent: unknown[] = [];

const mine = (over: Partial<MyForwardingResponse> = {}): Reply => ({
  status: 200,
  body: { state: "off", enabled: false, destination: null, extension: "102", detail: null, ...over },
});
const refusal = (status: number, code: string, message: string): Reply => ({
  status,
  body: { error: { code, message } },
});

beforeAll(async () => {
  server = createServer((req, res) => {
    const chunks: Buffer[] = [];
    req.on("data", (c: Buffer) => chunks.push(c));
    req.on("end", () => {
      const put = req.method === "PUT";
      if (put) sent.push(JSON.parse(Buffer.concat(chunks).toString()));
      // The last reply of each kind stands for every later request.
      const queue = put ? writes : reads;
      const reply = queue.length > 1 ? queue.shift()! : queue[0];
      res.writeHead(reply.status, { "Content-Type": "application/json" });
      res.end(JSON.stringify(reply.body));
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const client = new DeskClient(`http://127.0.0.1:${(server.address() as AddressInfo).port}`);
  client.setToken("tok");
  held.session = { client, tenantId: "acme", can: () => false };
});

afterAll(async () => {
  await new Promise((resolve) => server.close(resolve));
});

beforeEach(() => {
  reads = [mine()];
  writes = [mine()];
  sent.length = 0;
});

const props = { visit: 0, wide: true, navigate: () => {} };
const box = () => screen.getByLabelText("Forward to") as HTMLInputElement;
const saveButton = () => screen.getByRole("button", { name: "Save" }) as HTMLButtonElement;
const summary = () => document.querySelector(".myfwd-summary")!.textContent;

describe("MyForwardingScreen", () => {
  it.each([
    [
      "no extension is a card with the service's sentence, not an error",
      refusal(409, "conflict", "You have no extension, so there is nothing to forward."),
      "No extension to forward",
    ],
    [
      "any other failure is the error state with the sentence",
      refusal(502, "upstream_failed", "The phone system did not answer."),
      "That did not load",
    ],
  ])("%s", async (_why, reply, title) => {
    reads = [reply];
    render(<MyForwardingScreen {...props} />);
    expect(await screen.findByText(title)).toBeTruthy();
    expect(screen.getByText((reply.body as { error: { message: string } }).error.message)).toBeTruthy();
  });

  it("an applying answer says no 'Saved.'; the quiet re-reads move only the summary, never the switch or a half-typed number", async () => {
    writes = [mine({ state: "applying", enabled: true, destination: "+12395550177" })];
    render(<MyForwardingScreen {...props} />);
    fireEvent.click(await screen.findByRole("switch", { name: "Forward my calls" }));
    fireEvent.change(box(), { target: { value: "239-555" } });
    expect(screen.getByRole("alert").textContent).toBe("Ten digits, a US or Canadian number.");
    expect(saveButton().disabled).toBe(true);
    fireEvent.change(box(), { target: { value: "239-555-0177" } });
    expect(screen.queryByRole("alert")).toBeNull();

    reads = [mine({ state: "active", enabled: true, destination: "+12395550177" })];
    fireEvent.click(saveButton());
    await waitFor(() => expect(summary()).toContain("Turning forwarding on"));
    expect(sent).toEqual([{ enabled: true, destination: "239-555-0177" }]);
    expect(box().value).toBe("(239) 555-0177");
    expect(screen.queryByText("Saved.")).toBeNull();

    fireEvent.change(box(), { target: { value: "(239) 555-01" } });
    await waitFor(() => expect(summary()).toContain("Your calls go to (239) 555-0177"), { timeout: 8_000 });
    expect(box().value).toBe("(239) 555-01");
    expect(screen.getByRole("switch", { name: "Forward my calls" }).getAttribute("aria-checked")).toBe(
      "true",
    );
    expect(screen.queryByText("Saved.")).toBeNull();
  });

  it("a refused save keeps the number and says why; a save that is in force at once says Saved.", async () => {
    reads = [mine({ state: "active", enabled: true, destination: "+12395550177" })];
    writes = [
      refusal(409, "conflict", "That is one of the business's own numbers."),
      mine({ state: "off", enabled: false, destination: "+12395550177" }),
    ];
    render(<MyForwardingScreen {...props} />);
    await screen.findByText("Your calls go to (239) 555-0177");
    fireEvent.change(box(), { target: { value: "239 555 0100" } });
    fireEvent.click(saveButton());
    expect((await screen.findByRole("alert")).textContent).toBe("That is one of the business's own numbers.");
    expect(box().value).toBe("239 555 0100");

    // Turning it off with a number left unfinished in the hidden box sends no number at all.
    fireEvent.change(box(), { target: { value: "239 555" } });
    fireEvent.click(screen.getByRole("switch", { name: "Forward my calls" }));
    fireEvent.click(saveButton());
    expect(await screen.findByText("Saved.")).toBeTruthy();
    expect(sent.at(-1)).toEqual({ enabled: false });
    expect(summary()).toContain("Forwarding is off");
  });
});
