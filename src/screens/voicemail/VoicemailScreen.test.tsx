// Voicemail's failure paths over real HTTP through the real client, against the shared test service
// told to refuse on purpose; the happy paths run against the stand-in end to end.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { VoicemailRow } from "../../api/voicemail";
import { setIntent } from "../../app/intents";
import { fakeMedia } from "../../ui/audio/fake-media";
import { bytes, hold, refusal, serveScreen } from "../../test/serve";
import { message } from "./fixtures";
import VoicemailScreen from "./VoicemailScreen";

vi.mock("../../app/session", async (original) => ({
  ...(await original<typeof import("../../app/session")>()),
  useSession: (await import("../../test/serve")).testSession,
}));

const svc = serveScreen({ grants: ["calls.view"] });
let rows: VoicemailRow[] = [];
const marks: string[] = [];

beforeEach(() => {
  fakeMedia();
  rows = [
    message({ id: "v1", caller_name: "Dana Reyes" }),
    message({ id: "v2", caller_name: "Lee Park", caller_number: "+12395550111" }),
  ];
  marks.length = 0;
  setIntent(null);
  svc.routes[`GET ${svc.base}/voicemails`] = () => [
    200,
    { voicemails: rows, unheard: rows.filter((r) => !r.heard).length, scope: "business" },
  ];
  svc.routes[`GET ${svc.base}/voicemails/:id/audio`] = bytes("audio/mpeg", [0xff, 0xfb, 0x90, 0x00]);
  svc.routes[`POST ${svc.base}/voicemails/:id/heard`] = ({ params }) => {
    marks.push(params.id);
    if (params.id === "v2") return refusal(403, "permission_denied", "That mailbox is not yours to mark.");
    return bytes("text/plain", "not json", 500);
  };
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  widthIs(1024);
});

function widthIs(px: number) {
  Object.defineProperty(window, "innerWidth", { configurable: true, value: px });
  window.dispatchEvent(new Event("resize"));
}

const listReads = () => svc.heard.filter((h) => h.route === `GET ${svc.base}/voicemails`).length;
const wake = () => act(() => void window.dispatchEvent(new Event("focus")));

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
    setIntent({ area: "voicemail", voicemailId: "v2" });
    render(<VoicemailScreen {...props} />);
    const pane = await screen.findByRole("region", { name: "Message" });
    expect(within(pane).getByText("Lee Park")).toBeTruthy();
  });

  it("opens nothing for a message that is no longer there", async () => {
    setIntent({ area: "voicemail", voicemailId: "gone" });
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
    svc.routes[`GET ${svc.base}/voicemails`] = refusal(status, code, "The mailbox service is busy.");
    render(<VoicemailScreen {...props} />);
    expect(await screen.findByText(text)).toBeTruthy();
  });

  describe("below 1024 px, where the open message fills the window", () => {
    it.each([
      ["a refused mark", "Mark heard", "That mailbox is not yours to mark."],
      ["a failed download", "Download", "That recording is no longer on file."],
      ["a refused delete", "Delete for good", "Only the mailbox's owner can delete this."],
    ])("%s is told in the message itself", async (_why, press, sentence) => {
      widthIs(800);
      svc.routes[`GET ${svc.base}/voicemails/:id/audio`] = refusal(
        410,
        "gone",
        "That recording is no longer on file.",
      );
      svc.routes[`DELETE ${svc.base}/voicemails/:id`] = refusal(
        403,
        "permission_denied",
        "Only the mailbox's owner can delete this.",
      );
      render(<VoicemailScreen {...props} />);
      fireEvent.click(await screen.findByRole("row", { name: /Lee Park/ }));
      const page = screen.getByRole("region", { name: "Message" });
      expect(screen.queryByRole("region", { name: "Voicemail" })).toBeNull();
      if (press === "Delete for good") fireEvent.click(within(page).getByRole("button", { name: "Delete" }));
      fireEvent.click(within(page).getByRole("button", { name: press }));
      expect((await within(page).findByRole("alert")).textContent).toBe(sentence);
    });

    it("opens the next message without the last one's note", async () => {
      widthIs(800);
      render(<VoicemailScreen {...props} />);
      fireEvent.click(await screen.findByRole("row", { name: /Lee Park/ }));
      fireEvent.click(screen.getByRole("button", { name: "Mark heard" }));
      await screen.findByRole("alert");
      fireEvent.click(screen.getByRole("button", { name: "Back to voicemail" }));
      fireEvent.click(await screen.findByRole("row", { name: /Dana Reyes/ }));
      await screen.findByRole("region", { name: "Message" });
      expect(screen.queryByRole("alert")).toBeNull();
    });
  });

  it("counts a refused delete as not done, and names the refusal", async () => {
    svc.routes[`DELETE ${svc.base}/voicemails/:id`] = ({ params }) =>
      params.id === "v2"
        ? refusal(403, "permission_denied", "Only Lee can delete Lee's messages.")
        : [200, {}];
    render(<VoicemailScreen {...props} />);
    await screen.findByRole("row", { name: /Dana Reyes/ });
    fireEvent.click(screen.getByRole("checkbox", { name: "Select all on this page" }));
    fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    fireEvent.click(screen.getByRole("button", { name: "Delete for good" }));
    expect((await screen.findByRole("alert")).textContent).toBe(
      "1 deleted, 1 could not be. Only Lee can delete Lee's messages.",
    );
    expect(screen.queryByRole("row", { name: /Dana Reyes/ })).toBeNull();
    expect(screen.getByRole("row", { name: /Lee Park/ })).toBeTruthy();
  });

  describe("background reads", () => {
    it.each([
      [
        "stop once the service refused the area",
        () => (svc.routes[`GET ${svc.base}/voicemails`] = refusal(403, "permission_denied", "Not yours.")),
        1,
      ],
      ["never start for somebody without a call grant", () => (svc.grants = []), 0],
    ])("%s", async (_why, refuse, reads) => {
      refuse();
      render(<VoicemailScreen {...props} />);
      await screen.findByText(/You cannot see voicemail/);
      await wake();
      await new Promise((r) => setTimeout(r, 50));
      expect(listReads()).toBe(reads);
    });

    it("never leave the first load on its skeleton when one overlaps it and fails", async () => {
      const slow = hold(refusal(503, "busy", "The mailbox service is busy."));
      svc.routes[`GET ${svc.base}/voicemails`] = slow.route;
      render(<VoicemailScreen {...props} />);
      await waitFor(() => expect(slow.waiting).toBe(1));
      await wake();
      await act(async () => slow.release());
      const alert = await screen.findByRole("alert");
      expect(alert.textContent).toContain("The mailbox service is busy.");
      svc.routes[`GET ${svc.base}/voicemails`] = [200, { voicemails: rows, unheard: 2, scope: "business" }];
      fireEvent.click(within(alert).getByRole("button", { name: "Try again" }));
      expect(await screen.findByRole("row", { name: /Dana Reyes/ })).toBeTruthy();
    });
  });
});
