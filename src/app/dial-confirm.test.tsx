import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { DialConfirm } from "./dial-confirm";
import { deskPerFile, openWindow, refusal, until, type Handler } from "./frame.fixture";
import { FALLBACK_SENTENCE } from "../api/client";

const w = deskPerFile();
const target = { dial: "+15550100199", display: "(555) 010-0199" };

async function confirm(grants: string[], dial?: Handler) {
  w.host = await openWindow(w.desk, {
    grants,
    routes: dial ? { "POST /api/desk/v1/t/biz/calls/dial": dial } : {},
  });
  let closed = 0;
  const opener = document.createElement("button");
  document.body.append(opener);
  opener.focus();
  const view = render(<DialConfirm target={target} onClose={() => closed++} />);
  const dialog = screen.getByRole("dialog", { name: "Call this number?" });
  return { dialog, closed: () => closed, view, opener };
}

describe("the dial confirmation", () => {
  it("explains, and offers only Close, to somebody who cannot start calls", async () => {
    const { dialog } = await confirm(["calls.view"]);
    expect(within(dialog).getByText("(555) 010-0199")).toBeTruthy();
    expect(within(dialog).getByText(/^Your account can't start calls from Velmaro\./)).toBeTruthy();
    expect(
      within(dialog)
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual(["Close"]);
  });

  it("rings the desk phone once asked, and shows the service's sentence as a status", async () => {
    let release: () => void = () => {};
    const { dialog } = await confirm(["calls.originate"], async () => {
      await new Promise<void>((resolve) => (release = resolve));
      return [200, { message: "Ringing extension 101 now." }];
    });
    // Nothing rings before somebody presses.
    expect(w.desk.heard.some((h) => h.route.endsWith("/calls/dial"))).toBe(false);
    fireEvent.click(within(dialog).getByRole("button", { name: "Ring my desk phone" }));
    const asking = await within(dialog).findByRole("button", { name: "Asking…" });
    expect((asking as HTMLButtonElement).disabled).toBe(true);
    await until(() => w.desk.heard.some((h) => h.route.endsWith("/calls/dial")), "the dial request");
    await act(async () => release());
    expect((await within(dialog).findByRole("status")).textContent).toBe("Ringing extension 101 now.");
    expect(w.desk.heard.find((h) => h.route === "POST /api/desk/v1/t/biz/calls/dial")?.body).toEqual({
      to: "+15550100199",
    });
    const close = within(dialog).getByRole("button", { name: "Close" });
    expect(document.activeElement).toBe(close);
  });

  it.each<[string, Handler, string]>([
    ["its own sentence", () => [200, {}], "Your desk phone will ring. Pick it up and the call goes through."],
    [
      "a refusal's sentence",
      () => refusal(422, "not_allowed", "That number can't be dialled from here."),
      "That number can't be dialled from here.",
    ],
    ["the client's sentence for a failure the service did not word", () => [500], FALLBACK_SENTENCE],
  ])("answers with %s", async (_why, dial, line) => {
    const { dialog } = await confirm(["calls.originate"], dial);
    fireEvent.click(within(dialog).getByRole("button", { name: "Ring my desk phone" }));
    await within(dialog).findByRole("button", { name: "Close" });
    expect(within(dialog).getByText(line)).toBeTruthy();
  });

  it("closes on Escape and on the backdrop, never on a press inside, and traps Tab", async () => {
    const { dialog, closed } = await confirm(["calls.originate"]);
    const [cancel, ring] = within(dialog).getAllByRole("button");
    expect(document.activeElement).toBe(cancel);
    ring.focus();
    fireEvent.keyDown(ring, { key: "Tab" });
    expect(document.activeElement).toBe(cancel);
    fireEvent.mouseDown(dialog);
    expect(closed()).toBe(0);
    fireEvent.mouseDown(dialog.parentElement!);
    expect(closed()).toBe(1);
    fireEvent.keyDown(cancel, { key: "Escape" });
    expect(closed()).toBe(2);
  });

  it("returns the focus where it was when it goes", async () => {
    const { view, opener } = await confirm(["calls.originate"]);
    view.unmount();
    expect(document.activeElement).toBe(opener);
  });
});
