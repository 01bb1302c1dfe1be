// Voicemail's failure paths over real HTTP through the real client, against a small service of this
// file's own that refuses on purpose; the happy paths run against the stand-in end to end.
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { DeskClient } from "../../api/client";
import type { VoicemailRow } from "../../api/voicemail";
import { setIntent } from "../../app/intents";
import { fakeMedia } from "../../ui/audio/fake-media";
import { message } from "./fixtures";
import VoicemailScreen from "./VoicemailScreen";

const held = vi.hoisted(() => ({ session: null as unknown }));
vi.mock("../../app/session", async (original) => ({
  ...(await original<typeof import("../../app/session")>()),
  useSession: () => held.session,
}));

let server: Server;
let rows: VoicemailRow[] = [];
let listRefusal: { status: number; code: string; message: string } | null = null;
const marks: string[] = [];

beforeAll(async () => {
  server = createServer((req, res) => {
    const send = (status: number, body: unknown, type = "application/json") => {
      res.writeHead(status, { "Content-Type": type });
      res.end(type === "application/json" ? JSON.stringify(body) : (body as Buffer));
    };
    const url = req.url ?? "";
    req.resume();
    req.on("end", () => {
      if (url === "/api/desk/v1/t/acme/voicemails") {
        if (listRefusal) return send(listRefusal.status, { error: listRefusal });
        return send(200, {
          voicemails: rows,
          unheard: rows.filter((r) => !r.heard).length,
          scope: "business",
        });
      }
      if (/\/audio\?format=mp3$/.test(url))
        return send(200, Buffer.from([0xff, 0xfb, 0x90, 0x00]), "audio/mpeg");
      const heard = /\/voicemails\/([^/]+)\/heard$/.exec(url);
      if (heard) {
        marks.push(heard[1]);
        if (heard[1] === "v2") {
          return send(403, {
            error: { code: "permission_denied", message: "That mailbox is not yours to mark." },
          });
        }
        return send(500, "not json", "text/plain");
      }
      send(404, { error: { code: "not_found", message: "No such route." } });
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const client = new DeskClient(`http://127.0.0.1:${(server.address() as AddressInfo).port}`);
  client.setToken("tok");
  held.session = { client, tenantId: "acme", can: (g: string) => g === "calls.view" };
});

afterAll(async () => {
  await new Promise((resolve) => server.close(resolve));
});

beforeEach(() => {
  fakeMedia();
  rows = [
    message({ id: "v1", caller_name: "Dana Reyes" }),
    message({ id: "v2", caller_name: "Lee Park", caller_number: "+12395550111" }),
  ];
  listRefusal = null;
  marks.length = 0;
  setIntent(null);
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const props = { visit: 0, wide: true, navigate: () => {} };
const newCount = () =>
  within(screen.getByRole("radiogroup", { name: "Which messages" })).getByRole("radio", { name: /^New/ });

describe("VoicemailScreen", () => {
  it("undoes a playback mark the service refused, without a word", async () => {
    render(<VoicemailScreen {...props} />);
    fireEvent.click(await screen.findByRole("row", { name: "Open the message from Dana Reyes, new" }));
    const pane = screen.getByRole("region", { name: "Message" });
    await act(async () =>
      fireEvent.click(within(pane).getByRole("button", { name: "Play the message from Dana Reyes" })),
    );
    await waitFor(() => expect(marks).toEqual(["v1"]));
    await waitFor(() => expect(within(pane).getByRole("button", { name: "Mark heard" })).toBeTruthy());
    expect(newCount().textContent).toContain("2");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("undoes a hand mark the service refused, and shows its sentence", async () => {
    render(<VoicemailScreen {...props} />);
    fireEvent.click(await screen.findByRole("row", { name: "Open the message from Lee Park, new" }));
    const pane = screen.getByRole("region", { name: "Message" });
    fireEvent.click(within(pane).getByRole("button", { name: "Mark heard" }));
    // At once on screen, before the answer.
    expect(within(pane).getByRole("button", { name: "Mark new" })).toBeTruthy();
    expect((await screen.findByRole("alert")).textContent).toBe("That mailbox is not yours to mark.");
    expect(within(pane).getByRole("button", { name: "Mark heard" })).toBeTruthy();
    expect(newCount().textContent).toContain("2");
  });

  it("opens the message a Home row or a notification asked for, once the list arrives", async () => {
    setIntent({ area: "voicemail", callId: "v2" });
    render(<VoicemailScreen {...props} />);
    const pane = await screen.findByRole("region", { name: "Message" });
    expect(within(pane).getByText("Lee Park")).toBeTruthy();
  });

  it("opens nothing for a message that is no longer there", async () => {
    setIntent({ area: "voicemail", callId: "gone" });
    render(<VoicemailScreen {...props} />);
    await screen.findByRole("row", { name: "Open the message from Dana Reyes, new" });
    expect(screen.queryByRole("region", { name: "Message" })).toBeNull();
  });

  it.each([
    [
      "a refusal with permission_denied is the permission state",
      403,
      "permission_denied",
      /You cannot see voicemail/,
    ],
    ["any other failure is the error state with the sentence", 503, "busy", /The mailbox service is busy/],
  ])("%s", async (_why, status, code, text) => {
    listRefusal = { status, code, message: "The mailbox service is busy." };
    render(<VoicemailScreen {...props} />);
    expect(await screen.findByText(text)).toBeTruthy();
  });
});
