import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { AccountChip, guessSystem } from "./account-menu";
import { Caption } from "../ui/caption";
import { PREF_KEYS, writePref } from "../ui/prefs";
import { getSession } from "./session";
import { deskPerFile, openWindow, until, type WindowSetup } from "./frame.fixture";

const w = deskPerFile();

async function openMenu(hostAnswers: WindowSetup["hostAnswers"] = {}) {
  w.host = await openWindow(w.desk, { hostAnswers });
  render(<AccountChip rail={false} />);
  const chip = screen.getByRole("button", { name: "Signed in as Olivia Owens" });
  // A real press focuses the button first.
  chip.focus();
  fireEvent.click(chip);
  return { chip, menu: screen.getByRole("dialog", { name: "Account and this computer" }) };
}

describe("the account menu", () => {
  it("shows the person and the business, moves focus in, and gives it back on Escape", async () => {
    const { chip, menu } = await openMenu();
    expect(within(menu).getByText("olivia@example.test")).toBeTruthy();
    expect(within(menu).getByText("Harbor Dental")).toBeTruthy();
    expect(menu.contains(document.activeElement)).toBe(true);
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(chip);
  });

  it("closes on a press outside", async () => {
    await openMenu();
    fireEvent.pointerDown(document.body);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("asks for notification permission only when the switch is turned on", async () => {
    writePref(PREF_KEYS.notifications, "off");
    const { menu } = await openMenu({ notify_permission: () => "default" });
    const notes = within(menu).getByRole("switch", { name: "Notifications" });
    expect(within(menu).getByText("Off. The tray still shows the count.")).toBeTruthy();
    expect(w.host!.sent("notify_request")).toEqual([]);
    fireEvent.click(notes);
    await until(() => w.host!.sent("notify_request").length === 1, "the permission request");
    expect(notes.getAttribute("aria-checked")).toBe("true");
    expect(within(menu).getByText("A Linux notification when something new needs you.")).toBeTruthy();
    fireEvent.click(notes);
    expect(w.host!.sent("notify_request")).toHaveLength(1);
  });

  it("applies keep on top at once", async () => {
    const { menu } = await openMenu();
    fireEvent.click(within(menu).getByRole("switch", { name: "Keep on top" }));
    await until(() => w.host!.sent("window_set_always_on_top").some((a) => a?.on === true), "keep on top");
    expect(within(menu).getByText("Stays above other windows.")).toBeTruthy();
  });

  it("applies and remembers the appearance, naming the system it follows", async () => {
    const { menu } = await openMenu();
    expect(within(menu).getByText("Following Linux, and changing when it does.")).toBeTruthy();
    fireEvent.click(within(menu).getByRole("radio", { name: "Dark" }));
    expect(document.documentElement.classList.contains("dark")).toBe(true);
    expect(localStorage.getItem(PREF_KEYS.appearance)).toBe("dark");
    expect(within(menu).getByText("Remembered on this computer.")).toBeTruthy();
    fireEvent.click(within(menu).getByRole("radio", { name: "Light" }));
  });

  it("leaves the autostart switch as it was when the system refuses, and says so", async () => {
    const { menu } = await openMenu({
      autostart_enabled: () => false,
      autostart_set: () => {
        throw new Error("denied");
      },
    });
    const start = await within(menu).findByRole("switch", { name: "Start with Linux" });
    await until(() => !(start as HTMLButtonElement).disabled, "the current registration");
    await act(async () => fireEvent.click(start));
    expect(
      await within(menu).findByText("Linux didn't let Velmaro start automatically. Try again."),
    ).toBeTruthy();
    expect(start.getAttribute("aria-checked")).toBe("false");
  });

  it("signs out from inside the menu", async () => {
    const { menu } = await openMenu();
    await act(async () => fireEvent.click(within(menu).getByRole("button", { name: "Sign out" })));
    expect(getSession().phase).toBe("signed-out");
    expect(getSession().notice).toBeNull();
  });

  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "Windows"],
    ["Mozilla/5.0 (X11; Linux x86_64)", "Linux"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "macOS"],
    ["", "the system"],
  ])("a browser's %j is %s", (ua, name) => {
    expect(guessSystem(ua)).toBe(name);
  });
});

describe("the caption", () => {
  it("follows the host's maximised reports and hides to the tray on close", async () => {
    w.host = await openWindow(w.desk);
    render(<Caption title="Velmaro" />);
    const max = await screen.findByRole("button", { name: "Maximise" });
    await until(() => w.host!.listeners("desk://maximised") > 0, "the maximised listener");
    act(() => w.host!.emit("desk://maximised", true));
    expect(screen.getByRole("button", { name: "Restore" })).toBe(max);
    fireEvent.click(max);
    await until(() => w.host!.sent("window_toggle_maximise").length === 1, "the toggle");
    fireEvent.click(screen.getByRole("button", { name: "Close to the notification area" }));
    await until(() => w.host!.sent("window_hide_to_tray").length === 1, "hide to tray");
    expect(w.host!.sent("app_quit")).toEqual([]);
  });
});
