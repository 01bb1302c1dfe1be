// The call list's failure paths over real HTTP through the real client, against the shared test
// service told to refuse on purpose; the happy paths run against the stand-in end to end.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CallRow } from "../../api/calls";
import { AccountChip } from "../../app/account-menu";
import { setIntent } from "../../app/intents";
import { fakeMedia } from "../../ui/audio/fake-media";
import { hold, inTurn, refusal, serveScreen, type Reply } from "../../test/serve";
import CallsScreen from "./CallsScreen";
import { callDetail, callRow, classification } from "./fixtures";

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
  svc.routes[`GET ${svc.base}/calls/:id`] = ({ params }) => [200, callDetail({ id: params.id })];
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

  it("clears a failed reload's note once a later reload works", async () => {
    render(<CallsScreen {...props} />);
    await screen.findByRole("row", { name: "Details of the call with Dana Reyes" });
    svc.routes[`GET ${svc.base}/calls`] = inTurn(busy, list);
    fireEvent.click(screen.getByRole("radio", { name: /^Unanswered/ }));
    expect((await screen.findByRole("alert")).textContent).toBe("The call history is busy.");
    fireEvent.click(screen.getByRole("radio", { name: /^Any outcome/ }));
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
  });

  it("keeps each row's Write a summary busy until its own request ends", async () => {
    const writeups = hold([200, { message: "Writing it up." }]);
    svc.routes[`POST ${svc.base}/calls/:id/writeup`] = writeups.route;
    const [status, body] = list;
    const two = [...calls, callRow({ id: "k3", from_name: "Lee Park", recorded: true })];
    svc.routes[`GET ${svc.base}/calls`] = [status, { ...(body as object), calls: two }];
    render(<CallsScreen {...props} />);
    await screen.findByRole("row", { name: "Details of the call with Dana Reyes" });
    const [first, second] = screen.getAllByRole("button", { name: "Write a summary" }) as HTMLButtonElement[];
    fireEvent.click(first);
    await waitFor(() => expect(writeups.waiting).toBe(1));
    fireEvent.click(second);
    await waitFor(() => expect(writeups.waiting).toBe(2));
    expect([first.disabled, second.disabled]).toEqual([true, true]);
    await act(async () => writeups.release(1));
    await waitFor(() => expect(first.disabled).toBe(false));
    expect(second.disabled).toBe(true);
    await act(async () => writeups.release());
    await waitFor(() => expect(second.disabled).toBe(false));
    expect(svc.heard.filter((h) => h.route.endsWith("/writeup"))).toHaveLength(2);
  });

  describe("the open call", () => {
    const openDana = async () => {
      fireEvent.click(await screen.findByRole("row", { name: "Details of the call with Dana Reyes" }));
      return screen.findByRole("region", { name: "Call" });
    };

    it("leaves Escape to the account menu over it: one press closes one thing", async () => {
      render(
        <>
          <AccountChip rail={false} />
          <CallsScreen {...props} />
        </>,
      );
      const call = await openDana();
      fireEvent.click(screen.getByRole("button", { name: /^Signed in as/ }));
      const menu = await screen.findByRole("dialog");
      fireEvent.keyDown(document.activeElement ?? menu, { key: "Escape" });
      await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
      expect(call.isConnected).toBe(true);
      fireEvent.keyDown(document.body, { key: "Escape" });
      await waitFor(() => expect(screen.queryByRole("region", { name: "Call" })).toBeNull());
    });

    it("opens the flag dialog clean, whatever the call said before", async () => {
      svc.routes[`POST ${svc.base}/calls/:id/writeup`] = refusal(
        409,
        "busy",
        "A write-up is already running.",
      );
      svc.routes[`GET ${svc.base}/calls/:id`] = [200, callDetail({ writeup_status: "failed" })];
      render(<CallsScreen {...props} />);
      const call = await openDana();
      fireEvent.click(await within(call).findByRole("button", { name: "Write it up" }));
      expect((await within(call).findByRole("alert")).textContent).toBe("A write-up is already running.");
      fireEvent.click(within(call).getByRole("button", { name: "Flag for review" }));
      const dialog = await screen.findByRole("dialog", { name: "Flag for review" });
      expect(within(dialog).queryByRole("alert")).toBeNull();
    });

    it("keeps a refused flag inside the dialog, with the note as typed", async () => {
      svc.routes[`POST ${svc.base}/calls/:id/flag`] = refusal(
        403,
        "permission_denied",
        "Only a manager can flag.",
      );
      render(<CallsScreen {...props} />);
      const call = await openDana();
      fireEvent.click(await within(call).findByRole("button", { name: "Flag for review" }));
      const dialog = await screen.findByRole("dialog", { name: "Flag for review" });
      fireEvent.change(within(dialog).getByLabelText("Note"), { target: { value: "Check the reminder" } });
      fireEvent.click(within(dialog).getByRole("button", { name: "Flag" }));
      expect((await within(dialog).findByRole("alert")).textContent).toBe("Only a manager can flag.");
      expect((within(dialog).getByLabelText("Note") as HTMLTextAreaElement).value).toBe("Check the reminder");
      // A stray press on the backdrop keeps what was typed.
      fireEvent.mouseDown(dialog.parentElement!);
      expect(screen.getByRole("dialog", { name: "Flag for review" })).toBeTruthy();
    });
  });
});
