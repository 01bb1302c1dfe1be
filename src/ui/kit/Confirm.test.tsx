import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { DeskError } from "../../api/client";
import { Confirm } from "./Confirm";

function ask(onConfirm: () => Promise<string | null | void>, onCancel = vi.fn()) {
  render(
    <Confirm
      title="Delete this message?"
      body="It goes for everyone in the conversation."
      confirmLabel="Delete"
      busyLabel="Deleting…"
      onConfirm={onConfirm}
      onCancel={onCancel}
    />,
  );
  return onCancel;
}

describe("Confirm", () => {
  it("starts on the confirm button and shows the busy words while it runs", async () => {
    let finish!: () => void;
    ask(() => new Promise<void>((r) => (finish = r)));
    const go = screen.getByRole("button", { name: "Delete" });
    expect(document.activeElement).toBe(go);
    fireEvent.click(go);
    expect(screen.getByRole("button", { name: "Deleting…" })).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Cancel" })).toHaveProperty("disabled", true);
    await act(async () => finish());
  });

  it.each([
    ["a refusal it resolves to", async () => "You can only delete your own messages."],
    [
      "a refusal it throws",
      async () => {
        throw new DeskError("forbidden", "You can only delete your own messages.", 403);
      },
    ],
  ])("keeps the dialog open and usable with %s", async (_n, onConfirm) => {
    ask(onConfirm);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Delete" })));
    expect(screen.getByRole("alert").textContent).toBe("You can only delete your own messages.");
    expect(screen.getByRole("button", { name: "Delete" })).toHaveProperty("disabled", false);
  });

  it("Escape cancels, but not while busy", async () => {
    let finish!: () => void;
    const onCancel = ask(() => new Promise<void>((r) => (finish = r)));
    fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    expect(onCancel).not.toHaveBeenCalled();
    await act(async () => finish());
  });
});
