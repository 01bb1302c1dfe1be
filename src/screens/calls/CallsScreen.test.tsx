// The call list's failure paths over real HTTP through the real client, against a small service of
// this file's own that refuses on purpose; the happy paths run against the stand-in end to end.
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { CallRow } from "../../api/calls";
import { DeskClient } from "../../api/client";
import { setIntent } from "../../app/intents";
import { fakeMedia } from "../../ui/audio/fake-media";
import CallsScreen from "./CallsScreen";
import { callRow, classification } from "./fixtures";

const held = vi.hoisted(() => ({ session: null as unknown }));
vi.mock("../../app/session", async (original) => ({
  ...(await original<typeof import("../../app/session")>()),
  useSession: () => held.session,
}));

let server: Server;
let failLists = 0;
const asked: string[] = [];
const calls: CallRow[] = [
  callRow({ id: "k1", recorded: true, playable: true, recording_secs: 14 }),
  callRow({
    id: "k2",
    from_name: null,
    from_number: "+12395550199",
    classification: classification({
      human_answer: "unanswered",
      outcome_label: "Missed",
      outcome_tone: "err",
    }),
  }),
];

beforeAll(async () => {
  server = createServer((req, res) => {
    const send = (status: number, body: unknown) => {
      res.writeHead(status, { "Content-Type": "application/json" });
      res.end(JSON.stringify(body));
    };
    const url = req.url ?? "";
    asked.push(`${req.method} ${url}`);
    req.resume();
    req.on("end", () => {
      if (url.startsWith("/api/desk/v1/t/acme/calls?")) {
        if (failLists > 0) {
          failLists--;
          return send(503, { error: { code: "busy", message: "The call history is busy." } });
        }
        return send(200, {
          calls,
          scope: "business",
          totals: { all: "2", unanswered: "1" },
          can_flag: false,
          can_summarise: true,
          can_call: true,
          can_download_recordings: true,
        });
      }
      if (url.endsWith("/writeup")) return send(409, { error: { code: "conflict" } });
      if (url.endsWith("/recording"))
        return send(410, { error: { code: "gone", message: "That recording is no longer on file." } });
      send(404, { error: { code: "not_found", message: "No such call." } });
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const client = new DeskClient(`http://127.0.0.1:${(server.address() as AddressInfo).port}`);
  client.setToken("tok");
  held.session = { client, tenantId: "acme", can: () => true, ctx: null };
});

afterAll(async () => {
  await new Promise((resolve) => server.close(resolve));
});

beforeEach(() => {
  fakeMedia();
  failLists = 0;
  asked.length = 0;
  setIntent(null);
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const props = { visit: 0, wide: true, navigate: () => {} };

describe("CallsScreen", () => {
  it("shows the error state on a failed first load and loads on Try again", async () => {
    failLists = 1;
    render(<CallsScreen {...props} />);
    expect((await screen.findByText("The call history is busy.")).closest("[role=alert]")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByRole("row", { name: "Details of the call with Dana Reyes" })).toBeTruthy();
  });

  it("keeps the rows when a reload fails, and says why above them", async () => {
    render(<CallsScreen {...props} />);
    await screen.findByRole("row", { name: "Details of the call with Dana Reyes" });
    failLists = 1;
    fireEvent.click(screen.getByRole("radio", { name: /^Unanswered/ }));
    expect((await screen.findByRole("alert")).textContent).toBe("The call history is busy.");
    expect(screen.getByRole("row", { name: "Details of the call with Dana Reyes" })).toBeTruthy();
    expect(asked.filter((a) => a.includes("show=unanswered&range=all"))).toHaveLength(1);
  });

  it("offers Flagged only to those who may flag, and counts from the totals", async () => {
    render(<CallsScreen {...props} />);
    await screen.findByRole("row", { name: "Details of the call with Dana Reyes" });
    const labels = screen.getAllByRole("radio").map((r) => r.textContent);
    expect(labels).toEqual(["Any outcome2", "Unanswered1", "Left a message", "Recorded"]);
  });

  it("disables the row player for good when the recording cannot be fetched", async () => {
    render(<CallsScreen {...props} />);
    const play = await screen.findByRole("button", {
      name: "Play the recording of the call with Dana Reyes",
    });
    fireEvent.click(play);
    await waitFor(() => expect((play as HTMLButtonElement).disabled).toBe(true));
    expect(play.getAttribute("title")).toBe("This recording cannot be played");
  });

  it("says a write-up was refused with the client's sentence when the service gives none", async () => {
    render(<CallsScreen {...props} />);
    await screen.findByRole("row", { name: "Details of the call with Dana Reyes" });
    fireEvent.click(screen.getByRole("button", { name: "Write a summary" }));
    expect((await screen.findByRole("alert")).textContent).toBe(
      "Something went wrong. Try again in a moment.",
    );
  });

  it("opens the call an intent names", async () => {
    setIntent({ area: "calls", callId: "k2" });
    render(<CallsScreen {...props} />);
    // The detail asks for the call straight away, whether or not the list has it.
    await waitFor(() => expect(asked).toContain("GET /api/desk/v1/t/acme/calls/k2"));
  });
});
