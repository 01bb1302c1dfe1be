import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { Shell, builtCounts, pillText } from "./shell";
import { frameState, navigate, newText, useFrame } from "./frame";
import { peekIntent } from "./intents";
import { PREF_KEYS, writePref } from "../ui/prefs";
import { deskPerFile, openWindow } from "./frame.fixture";

const w = deskPerFile();

function resize(width: number) {
  Object.defineProperty(window, "innerWidth", { configurable: true, value: width });
  window.dispatchEvent(new Event("resize"));
}

function Framed({ children }: { children?: React.ReactNode }) {
  return (
    <Shell area={useFrame().area} navigate={navigate} newText={newText} title="Harbor Dental">
      {children}
    </Shell>
  );
}

const ctrl = (key: string, code: string, more: Partial<KeyboardEventInit> = {}) =>
  fireEvent.keyDown(window, { key, code, ctrlKey: true, ...more });

describe("navigation shape", () => {
  it("marks the document root while the dock is a rail, follows the fold, and cleans up", async () => {
    w.host = await openWindow(w.desk);
    resize(1300);
    const view = render(<Framed />);
    const root = document.documentElement;
    expect(root.classList.contains("rail")).toBe(false);

    fireEvent.click(screen.getByRole("button", { name: "Collapse the menu" }));
    expect(root.classList.contains("rail")).toBe(true);
    expect(screen.getByRole("button", { name: "Expand the menu" })).toBeTruthy();

    // Below the sidebar width the chevron goes and the dock is always the rail.
    act(() => resize(1100));
    expect(screen.queryByRole("button", { name: /the menu$/ })).toBeNull();
    expect(root.classList.contains("rail")).toBe(true);
    // Growing back restores the remembered fold.
    act(() => resize(1200));
    expect(screen.getByRole("button", { name: "Expand the menu" })).toBeTruthy();

    act(() => resize(380));
    expect(root.classList.contains("rail")).toBe(false);
    act(() => resize(800));
    view.unmount();
    expect(root.classList.contains("rail")).toBe(false);
  });
});

describe("keyboard shortcuts", () => {
  it("counts Ctrl+digits among the drawn areas only", async () => {
    w.host = await openWindow(w.desk, { grants: ["calls.view", "messages.view", "contacts.view"] });
    resize(1300);
    render(<Framed />);
    act(() => void ctrl("7", "Digit7"));
    expect(frameState().area).toBe("contacts");
    // The digit row's position counts, whatever the layout types there.
    act(() => void ctrl("&", "Digit1"));
    expect(frameState().area).toBe("home");
    act(() => void ctrl("1", "Digit2", { altKey: true }));
    expect(frameState().area).toBe("home");
  });

  it("does nothing while a modal dialog is open", async () => {
    w.host = await openWindow(w.desk);
    resize(1300);
    render(
      <Framed>
        <div role="dialog" aria-modal="true">
          <button type="button">Inside</button>
        </div>
      </Framed>,
    );
    const press = ctrl("2", "Digit2");
    expect(frameState().area).toBe("home");
    expect(press).toBe(true);
  });

  it("focuses and selects the list's search box on Ctrl+F and Ctrl+K, and leaves the key alone without one", async () => {
    w.host = await openWindow(w.desk);
    resize(1300);
    const view = render(
      <Framed>
        <input aria-label="Name" defaultValue="x" />
        <input type="search" aria-label="Search calls" defaultValue="smith" />
      </Framed>,
    );
    expect(ctrl("f", "KeyF")).toBe(false);
    const box = screen.getByRole("searchbox", { name: "Search calls" }) as HTMLInputElement;
    expect(document.activeElement).toBe(box);
    expect(box.selectionStart).toBe(0);
    expect(box.selectionEnd).toBe(5);
    box.blur();
    ctrl("K", "KeyK");
    expect(document.activeElement).toBe(box);
    view.rerender(<Framed />);
    expect(ctrl("f", "KeyF")).toBe(true);
  });

  it.each([
    ["with messages.view, opens a new text", ["messages.view"], "messages"],
    ["without it, does nothing", ["calls.view"], "home"],
  ])("Ctrl+N %s", async (_why, grants, area) => {
    w.host = await openWindow(w.desk, { grants });
    navigate("home");
    resize(1300);
    render(<Framed />);
    act(() => void ctrl("n", "KeyN"));
    expect(frameState().area).toBe(area);
    expect(peekIntent()).toEqual(
      area === "messages" ? { area: "messages", mode: "messages", number: "" } : null,
    );
    navigate("home");
  });
});

describe("compact width", () => {
  it("puts the first four shown candidates in the bar and the rest in the More sheet", async () => {
    w.host = await openWindow(w.desk, { grants: ["messages.view", "contacts.view", "faxes.view"] });
    navigate("home");
    resize(380);
    render(<Framed />);
    const bar = screen.getByRole("navigation", { name: "Areas" });
    const names = within(bar)
      .getAllByRole("button")
      .map((b) => b.getAttribute("aria-label"));
    expect(names).toEqual(["Home", "Messaging", "Voicemail", "Contacts", "More"]);

    const more = within(bar).getByRole("button", { name: "More" });
    more.focus();
    fireEvent.click(more);
    const sheet = screen.getByRole("dialog", { name: "More" });
    expect(within(sheet).getByRole("button", { name: "Faxes" })).toBeTruthy();
    // Focus moves to the first item when the current area is not in the sheet.
    expect(document.activeElement?.getAttribute("aria-label")).toBe("Follow-ups");

    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.queryByRole("dialog", { name: "More" })).toBeNull();
    expect(document.activeElement).toBe(more);

    fireEvent.click(more);
    fireEvent.click(
      within(screen.getByRole("dialog", { name: "More" })).getByRole("button", { name: "Faxes" }),
    );
    expect(frameState().area).toBe("faxes");
    expect(screen.queryByRole("dialog", { name: "More" })).toBeNull();
    expect(within(bar).getByRole("button", { name: "More" }).getAttribute("aria-current")).toBe("page");
    navigate("home");
  });
});

describe("the connection pill", () => {
  it.each([
    ["live", "12:04", false, { word: "Live", time: "", tooltip: "Connection to Velmaro: Live" }],
    [
      "offline",
      "12:04",
      false,
      {
        word: "Offline",
        time: "12:04",
        tooltip: "Connection to Velmaro: Offline. Counts last updated 12:04.",
      },
    ],
    [
      "offline before any look",
      "",
      false,
      { word: "Offline", time: "", tooltip: "Connection to Velmaro: Offline" },
    ],
    // At tabs shape the time is never shown, so the tooltip does not claim one either.
    [
      "offline at tabs shape",
      "12:04",
      true,
      { word: "Offline", time: "", tooltip: "Connection to Velmaro: Offline" },
    ],
    ["signed-out", "12:04", false, { word: "Signed out", time: "" }],
  ] as const)("%s", (state, asOf, compact, expected) => {
    const conn = state.startsWith("offline") ? "offline" : state === "live" ? "live" : "signed-out";
    expect(pillText(conn, asOf, compact)).toMatchObject(expected);
  });

  it("is a polite status region that hides the word at tabs shape while live", async () => {
    w.host = await openWindow(w.desk);
    resize(380);
    render(<Framed />);
    const pill = screen.getByTitle("Connection to Velmaro: Live");
    expect(pill.getAttribute("role")).toBe("status");
    expect(pill.getAttribute("aria-live")).toBe("polite");
    expect(within(pill).getByText("Live").className).toBe("sr-only");
    // The bare dot still has a name for whoever cannot see its colour.
    expect(pill.getAttribute("aria-label")).toBe("Connection to Velmaro: Live");
  });
});

describe("counts on areas this version does not have yet", () => {
  const built = (area: string) => area === "voicemail" || area === "calls";
  it.each([
    ["a built area keeps its count", { voicemail: 3 }, { voicemail: 3 }],
    ["an area not built loses its count", { messages: 5, followups: 10 }, {}],
    ["only the unbuilt ones go", { messages: 5, voicemail: 2, calls: 1 }, { voicemail: 2, calls: 1 }],
  ] as const)("%s", (_why, counts, kept) => {
    expect(builtCounts(counts, built)).toEqual(kept);
  });
});

describe("the sidebar's brand block", () => {
  it("names the business under its brand only when they differ", async () => {
    writePref(PREF_KEYS.rail, "off");
    w.host = await openWindow(w.desk);
    resize(1300);
    render(<Framed />);
    const dock = screen.getByRole("navigation", { name: "Areas" });
    expect(within(dock).getAllByText("Harbor Dental")).toHaveLength(2);
  });
});
