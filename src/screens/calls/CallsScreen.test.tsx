// The call list's failure paths over real HTTP through the real client, against the shared test
// service told to refuse on purpose; the happy paths run against the stand-in end to end.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CallRow } from "../../api/calls";
import { setIntent } from "../../app/intents";
import { fakeMedia } from "../../ui/audio/fake-media";
import { inTurn, refusal, serveScreen, type Reply } from "../../test/serve";
import CallsScreen from "./CallsScreen";
import { callRow, classification } from "./fixtures";

vi.mock("../../app/session", async (original) => ({
  ...(await original<typeof import("../../app/session")>()),
  useSession: (await import("../../test/serve")).testSession,
}));

const svc = serveScreen({
  grants: ["calls.view", "calls.originate", "messages.view", "contacts.view", "contacts.edit"],
});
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
const list: Reply = [
  200,
  {
    calls,
    scope: "business",
    totals: { all: "2", unanswered: "1" },
    can_flag: false,
    can_summarise: true,
    can_call: true,
    can_download_recordings: true,
  },
];
const busy = refusal(503, "busy", "The call history is busy.");
const asked = () => svc.heard.map((h) => h.route);

beforeEach(() => {
  fakeMedia();
  setIntent(null);
  svc.routes[`GET ${svc.base}/calls`] = list;
  svc.routes[`POST ${svc.base}/calls/:id/writeup`] = [409, { error: { code: "conflict" } }];
  svc.routes[`GET ${svc.base}/calls/:id/recording`] = refusal(
    410,
    "gone",
    "That recording is no longer on file.",
  );
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const props = { visit: 0, wide: true, navigate: () => {} };

describe("CallsScreen", () => {
  it("shows the error state on a failed first load and loads on Try again", async () => {
    svc.routes[`GET ${svc.base}/calls`] = inTurn(busy, list);
    render(<CallsScreen {...props} />);
    expect((await screen.findByText("The call history is busy.")).closest("[role=alert]")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByRole("row", { name: "Details of the call with Dana Reyes" })).toBeTruthy();
  });

  it("keeps the rows when a reload fails, and says why above them", async () => {
    render(<CallsScreen {...props} />);
    await screen.findByRole("row", { name: "Details of the call with Dana Reyes" });
    svc.routes[`GET ${svc.base}/calls`] = inTurn(busy, list);
    fireEvent.click(screen.getByRole("radio", { name: /^Unanswered/ }));
    expect((await screen.findByRole("alert")).textContent).toBe("The call history is busy.");
    expect(screen.getByRole("row", { name: "Details of the call with Dana Reyes" })).toBeTruthy();
    expect(asked().filter((a) => a.includes("show=unanswered&range=all"))).toHaveLength(1);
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
    await waitFor(() => expect(asked()).toContain(`GET ${svc.base}/calls/k2`));
  });
});
