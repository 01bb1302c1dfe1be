import { fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { Dialog } from "./Dialog";

function Opener({ busy = false, startDirty = false, onClose = () => undefined }) {
  const [text, setText] = useState(startDirty ? "typed" : "");
  return (
    <Dialog
      title="Add a destination"
      busy={busy}
      dirty={text !== ""}
      onClose={onClose}
      onSubmit={() => undefined}
      foot={
        <button type="button" onClick={onClose}>
          Cancel
        </button>
      }
    >
      <input aria-label="Name" value={text} onChange={(e) => setText(e.target.value)} />
    </Dialog>
  );
}

const backdrop = () => document.querySelector(".backdrop") as HTMLElement;

describe("Dialog", () => {
  it.each([
    ["closes on a backdrop press when nothing would be lost", {}, 1],
    ["does nothing on a backdrop press while its fields hold typed work", { startDirty: true }, 0],
    ["never closes on a backdrop press while a request runs", { busy: true }, 0],
  ])("%s", (_n, props, closes) => {
    const onClose = vi.fn();
    render(<Opener {...props} onClose={onClose} />);
    fireEvent.mouseDown(backdrop());
    expect(onClose).toHaveBeenCalledTimes(closes);
  });

  it("Escape and Cancel still close with typed work; Escape waits while busy", () => {
    const onClose = vi.fn();
    const { rerender } = render(<Opener startDirty onClose={onClose} />);
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onClose).toHaveBeenCalledTimes(2);
    rerender(<Opener startDirty busy onClose={onClose} />);
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("a press inside the dialog is not a press on the backdrop", () => {
    const onClose = vi.fn();
    render(<Opener onClose={onClose} />);
    fireEvent.mouseDown(screen.getByRole("textbox", { name: "Name" }));
    expect(onClose).not.toHaveBeenCalled();
  });

  it("is a labelled modal dialog with focus inside", () => {
    render(<Opener />);
    const dialog = screen.getByRole("dialog", { name: "Add a destination" });
    expect(dialog.getAttribute("aria-modal")).toBe("true");
    expect(dialog.contains(document.activeElement)).toBe(true);
  });

  it("a close button in the head closes it, and is disabled while a request runs", () => {
    const onClose = vi.fn();
    const { rerender } = render(<Dialog title="Import" closeLabel="Close" onClose={onClose} />);
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(onClose).toHaveBeenCalledTimes(1);
    rerender(<Dialog title="Import" closeLabel="Close" busy onClose={onClose} />);
    expect((screen.getByRole("button", { name: "Close" }) as HTMLButtonElement).disabled).toBe(true);
  });
});
