import { afterEach, describe, expect, it, vi } from "vitest";
import { useRef, useState } from "react";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { modalOpen, useEscape, useModal } from "./modal";

function Dialog(props: {
  onClose: () => void;
  modal?: boolean;
  initial?: string;
  children?: React.ReactNode;
}) {
  const ref = useRef<HTMLDivElement>(null);
  useModal({ ref, open: true, onClose: props.onClose, modal: props.modal, initialFocus: props.initial });
  return (
    <div ref={ref} role="dialog" aria-label="Test dialog">
      {props.children ?? (
        <>
          <button>First</button>
          <button disabled>Disabled</button>
          <input aria-label="Middle" />
          <button>Last</button>
        </>
      )}
    </div>
  );
}

function Page(props: { modal?: boolean; initial?: string; body?: React.ReactNode }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <main>
        <button onClick={() => setOpen(true)}>Open</button>
        <a href="#x">Outside link</a>
        <section inert>
          <button>Already inert</button>
        </section>
      </main>
      {open && (
        <Dialog modal={props.modal} initial={props.initial} onClose={() => setOpen(false)}>
          {props.body}
        </Dialog>
      )}
    </>
  );
}

const tab = (shiftKey = false) =>
  fireEvent.keyDown(document.activeElement ?? document.body, { key: "Tab", shiftKey });
const open = () => {
  if (!screen.queryByText("Open")) render(<Page />);
  const opener = screen.getByText("Open");
  opener.focus();
  fireEvent.click(opener);
  return opener;
};

afterEach(() => vi.restoreAllMocks());

describe("useModal, modal form", () => {
  it("moves focus in, traps Tab both ways, and returns focus after Escape", () => {
    const opener = open();
    expect(document.activeElement).toBe(screen.getByText("First"));
    expect(modalOpen()).toBe(true);

    screen.getByText("Last").focus();
    expect(tab().valueOf()).toBe(false); // default prevented
    expect(document.activeElement).toBe(screen.getByText("First"));
    tab(true);
    expect(document.activeElement).toBe(screen.getByText("Last"));

    // Focus that strayed outside comes back in with Tab.
    document.body.focus();
    tab();
    expect(document.activeElement).toBe(screen.getByText("First"));

    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(opener);
    expect(modalOpen()).toBe(false);
  });

  it("makes the rest of the window inert and releases only what it changed", () => {
    open();
    const main = document.querySelector("main")!;
    expect(main.hasAttribute("inert")).toBe(true);
    expect(screen.getByRole("dialog").hasAttribute("inert")).toBe(false);
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(main.hasAttribute("inert")).toBe(false);
    expect(document.querySelector("section")!.hasAttribute("inert")).toBe(true);
  });

  it.each([
    ["the chosen element", "[aria-label='Middle']", undefined, "Middle"],
    [
      "the current page",
      undefined,
      <>
        <button>One</button>
        <a href="#2" aria-current="page">
          Two
        </a>
      </>,
      "Two",
    ],
  ])("focuses %s first", (_why, initial, body, name) => {
    render(<Page initial={initial} body={body} />);
    open();
    const el = document.activeElement as HTMLElement;
    expect(el.getAttribute("aria-label") ?? el.textContent).toBe(name);
  });

  it("focuses the surface itself with nothing focusable, where Tab does nothing", () => {
    render(<Page body={<p>Just words</p>} />);
    open();
    const dialog = screen.getByRole("dialog");
    expect(document.activeElement).toBe(dialog);
    expect(tab().valueOf()).toBe(false);
    expect(document.activeElement).toBe(dialog);
  });

  it("closes only the inner of two dialogs on Escape, and the key goes no further", () => {
    const outer = vi.fn();
    const inner = vi.fn();
    const shell = vi.fn();
    window.addEventListener("keydown", shell);
    render(
      <Dialog onClose={outer}>
        <button>Outer</button>
        <Dialog onClose={inner} />
      </Dialog>,
    );
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    window.removeEventListener("keydown", shell);
    expect(inner).toHaveBeenCalledOnce();
    expect(outer).not.toHaveBeenCalled();
    expect(shell).not.toHaveBeenCalled();
  });

  it("leaves Escape to a control inside that used it", () => {
    const close = vi.fn();
    render(
      <Dialog onClose={close}>
        <input
          aria-label="Search"
          onKeyDown={(e) => {
            e.preventDefault();
            e.stopPropagation();
          }}
        />
      </Dialog>,
    );
    fireEvent.keyDown(screen.getByLabelText("Search"), { key: "Escape" });
    expect(close).not.toHaveBeenCalled();
  });

  it("uses the closing action read when it opened and does not refocus on a redraw", () => {
    const first = vi.fn();
    const later = vi.fn();
    const { rerender } = render(<Dialog onClose={first} />);
    screen.getByText("Last").focus();
    rerender(<Dialog onClose={later} />);
    expect(document.activeElement).toBe(screen.getByText("Last"));
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(first).toHaveBeenCalledOnce();
    expect(later).not.toHaveBeenCalled();
  });

  it("does not send focus back to an element that left the document", () => {
    function Gone() {
      const [open, setOpen] = useState(true);
      const [opener, setOpener] = useState(true);
      return (
        <>
          {opener && <button>Gone soon</button>}
          {open && <Dialog onClose={() => (setOpener(false), setOpen(false))} />}
        </>
      );
    }
    render(<Gone />);
    act(() => screen.getByText("Gone soon").focus());
    // The dialog opened before; the opener disappears as it closes.
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.queryByText("Gone soon")).toBeNull();
    expect(document.activeElement).toBe(document.body);
  });
});

describe("useModal, popover form", () => {
  it("moves focus in and back, closes on Escape inside, but traps and inerts nothing", () => {
    render(<Page modal={false} />);
    const opener = open();
    expect(document.activeElement).toBe(screen.getByText("First"));
    expect(document.querySelector("main")!.hasAttribute("inert")).toBe(false);
    expect(modalOpen()).toBe(false);

    screen.getByText("Last").focus();
    expect(tab().valueOf()).toBe(true); // nothing trapped

    screen.getByText("Outside link").focus();
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.queryByRole("dialog")).not.toBeNull();

    screen.getByText("First").focus();
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(opener);
  });
});

describe("useEscape, for what is open on the page itself", () => {
  function Detail({ onEscape, modal }: { onEscape: () => void; modal?: boolean }) {
    const [open, setOpen] = useState(false);
    useEscape(onEscape);
    return (
      <>
        <button onClick={() => setOpen(true)}>Open</button>
        {open && (
          <Dialog modal={modal} onClose={() => setOpen(false)}>
            <button>Inside</button>
          </Dialog>
        )}
      </>
    );
  }

  it("takes Escape when nothing is open over the page", () => {
    const closed = vi.fn();
    render(<Detail onEscape={closed} />);
    fireEvent.keyDown(screen.getByText("Open"), { key: "Escape" });
    expect(closed).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["a popover", false],
    ["a dialog", true],
  ])("waits behind %s: one press closes one thing", (_what, modal) => {
    const closed = vi.fn();
    render(<Detail onEscape={closed} modal={modal} />);
    fireEvent.click(screen.getByText("Open"));
    fireEvent.keyDown(screen.getByText("Inside"), { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(closed).not.toHaveBeenCalled();
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    expect(closed).toHaveBeenCalledTimes(1);
  });

  it("leaves Escape to a popover that is open even when focus strayed from it", () => {
    const closed = vi.fn();
    render(<Detail onEscape={closed} modal={false} />);
    fireEvent.click(screen.getByText("Open"));
    fireEvent.keyDown(screen.getByText("Open"), { key: "Escape" });
    expect(closed).not.toHaveBeenCalled();
  });

  it("stops listening once unmounted", () => {
    const closed = vi.fn();
    const view = render(<Detail onEscape={closed} />);
    view.unmount();
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(closed).not.toHaveBeenCalled();
  });
});
