// Forwarding's failure paths and the pick step's memory over real HTTP through the real client,
// against a small service of this file's own; the happy paths run against the stand-in end to end.
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { configure, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { DeskClient } from "../../api/client";
import type { ForwardingResponse } from "../../api/forwarding";
import { forwardingAnswer } from "../../app/forwarding/fixtures";
import ForwardingScreen from "./ForwardingScreen";

// A first draw over real HTTP can take longer than a second on a busy machine.
configure({ asyncUtilTimeout: 5_000 });
vi.setConfig({ testTimeout: 20_000 });

const held = vi.hoisted(() => ({ session: null as unknown }));
vi.mock("../../app/session", async (original) => ({
  ...(await original<typeof import("../../app/session")>()),
  useSession: () => held.session,
}));

let server: Server;
let now: ForwardingResponse;
let readRefusal: { status: number; code: string; message: string } | null = null;
const posted: { path: string; body: Record<string, string> }[] = [];

const OWN_NUMBER = "This is one of this business's own numbers. Forward to a number outside it.";

beforeAll(async () => {
  server = createServer((req, res) => {
    const send = (status: number, body: unknown) => {
      res.writeHead(status, { "Content-Type": "application/json" });
      res.end(JSON.stringify(body));
    };
    const chunks: Buffer[] = [];
    req.on("data", (c: Buffer) => chunks.push(c));
    req.on("end", () => {
      const path = (req.url ?? "").replace("/api/desk/v1/t/acme", "");
      if (req.method === "GET" && path === "/forwarding") {
        if (readRefusal) return send(readRefusal.status, { error: readRefusal });
        return send(200, now);
      }
      const body = JSON.parse(Buffer.concat(chunks).toString() || "{}") as Record<string, string>;
      posted.push({ path, body });
      if (path === "/forwarding/destinations") {
        if (body.number.replace(/\D/g, "").endsWith("2395550100"))
          return send(409, { error: { code: "conflict", message: OWN_NUMBER } });
        now = {
          ...now,
          destinations: [...now.destinations, { id: "fd-new", name: body.name, e164: "+12395550122" }],
        };
        return send(200, { message: `${body.name} was saved.` });
      }
      if (path === "/forwarding/start")
        return send(409, { error: { code: "conflict", message: OWN_NUMBER } });
      send(404, { error: { code: "not_found", message: "No such route." } });
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const client = new DeskClient(`http://127.0.0.1:${(server.address() as AddressInfo).port}`);
  client.setToken("tok");
  held.session = { client, tenantId: "acme", can: (g: string) => g === "numbers.view" };
});

afterAll(async () => {
  await new Promise((resolve) => server.close(resolve));
});

beforeEach(() => {
  now = forwardingAnswer();
  readRefusal = null;
  posted.length = 0;
});
afterEach(() => {
  vi.useRealTimers();
});

const props = { visit: 0, wide: true, navigate: () => {} };
const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const until = () => within(screen.getByRole("radiogroup", { name: "Until" }));
const numberBox = () => screen.getByLabelText("Or another number") as HTMLInputElement;

describe("ForwardingScreen", () => {
  it.each([
    [
      "a refusal with permission_denied is the permission state",
      403,
      "permission_denied",
      /You cannot see forwarding/,
    ],
    ["any other failure is the error state with the sentence", 503, "busy", /The numbers service is busy/],
  ])("%s", async (_why, status, code, text) => {
    readRefusal = { status, code, message: "The numbers service is busy." };
    render(<ForwardingScreen {...props} />);
    expect(await screen.findByText(text)).toBeTruthy();
  });

  it("keeps a refused destination's fields open with their text; an accepted one closes them", async () => {
    render(<ForwardingScreen {...props} />);
    fireEvent.click(await screen.findByRole("button", { name: "Add" }));
    const form = within(screen.getByRole("form", { name: "Add a destination" }));
    fireEvent.change(form.getByLabelText("Name"), { target: { value: "Front desk" } });
    fireEvent.change(form.getByLabelText("Number"), { target: { value: "(239) 555-0100" } });
    fireEvent.click(form.getByRole("button", { name: "Save" }));

    expect((await screen.findByRole("alert")).textContent).toBe(OWN_NUMBER);
    expect((form.getByLabelText("Name") as HTMLInputElement).value).toBe("Front desk");
    expect((form.getByLabelText("Number") as HTMLInputElement).value).toBe("(239) 555-0100");

    fireEvent.change(form.getByLabelText("Number"), { target: { value: "(239) 555-0122" } });
    fireEvent.click(form.getByRole("button", { name: "Save" }));
    expect((await screen.findByRole("status")).textContent).toBe("Front desk was saved.");
    expect(screen.queryByRole("form", { name: "Add a destination" })).toBeNull();
    expect(await screen.findByText("Front desk")).toBeTruthy();
  });

  it("never turns on with an end that passed while the review was open: back to the pick step, told so", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    const today = new Date();
    vi.setSystemTime(new Date(today.getFullYear(), today.getMonth(), today.getDate(), 16, 58));
    render(<ForwardingScreen {...props} />);
    fireEvent.click(await screen.findByRole("button", { name: "Forward all calls" }));
    fireEvent.change(numberBox(), { target: { value: "239 555 0177" } });
    fireEvent.click(until().getByRole("radio", { name: "5:00 PM today" }));
    fireEvent.click(button("Review"));
    expect(
      screen.getByText("(239) 555-0177 instead of the phones here, until", { exact: false }),
    ).toBeTruthy();

    vi.setSystemTime(new Date(today.getFullYear(), today.getMonth(), today.getDate(), 17, 0, 30));
    fireEvent.click(button("Turn forwarding on"));
    expect(screen.getByRole("alert").textContent).toBe("That end time has passed. Pick another.");
    expect(until().queryByRole("radio", { name: "5:00 PM today" })).toBeNull();
    expect(until().getByRole("radio", { name: "I turn it off" }).getAttribute("aria-checked")).toBe("false");
    expect(button("Review").disabled).toBe(true);
    expect(numberBox().value).toBe("239 555 0177");
    expect(posted).toEqual([]);

    fireEvent.click(until().getByRole("radio", { name: "Tomorrow 8 AM" }));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(button("Review").disabled).toBe(false);
  });

  it("keeps the review step and the chosen number when the start is refused", async () => {
    render(<ForwardingScreen {...props} />);
    fireEvent.click(await screen.findByRole("button", { name: "Forward all calls" }));
    fireEvent.change(numberBox(), { target: { value: "239-555-0100" } });
    fireEvent.click(button("Review"));
    fireEvent.click(button("Turn forwarding on"));
    expect((await screen.findByRole("alert")).textContent).toBe(OWN_NUMBER);
    expect(posted).toEqual([
      { path: "/forwarding/start", body: { to: "239-555-0100", name: "", until: "" } },
    ]);
    expect(screen.getByText("Read this back")).toBeTruthy();
    fireEvent.click(button("Back"));
    expect(numberBox().value).toBe("239-555-0100");
  });

  it("takes a saved destination with Use, lets a typed number replace it, and remembers the choice between visits", async () => {
    render(<ForwardingScreen {...props} />);
    fireEvent.click(await screen.findByRole("button", { name: "Use Olivia's cell" }));
    const olivia = () =>
      within(screen.getByRole("radiogroup", { name: "Saved destinations" })).getByRole("radio", {
        name: /Olivia's cell/,
      }) as HTMLInputElement;
    expect(olivia().checked).toBe(true);
    expect(numberBox().value).toBe("");
    fireEvent.click(button("Review"));
    expect(screen.getByText("2 voice numbers ring Olivia's cell")).toBeTruthy();
    fireEvent.click(button("Back"));

    fireEvent.change(numberBox(), { target: { value: "2395550177" } });
    expect(olivia().checked).toBe(false);
    fireEvent.click(until().getByRole("radio", { name: "Tomorrow 8 AM" }));
    fireEvent.click(button("Back"));
    fireEvent.click(button("Forward all calls"));
    expect(numberBox().value).toBe("2395550177");
    expect(until().getByRole("radio", { name: "Tomorrow 8 AM" }).getAttribute("aria-checked")).toBe("true");
    await waitFor(() => expect(screen.getByText("Office fax", { exact: false })).toBeTruthy());
    expect(
      screen.getByText("A fax line carries faxes: forwarded to a phone they would be lost."),
    ).toBeTruthy();
  });
});
