import { act, render, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { Root, handleToastClick } from "./root";
import { frameState, navigate, openFor, toIntent, openCalendarDay, holdLink } from "./frame";
import { peekIntent } from "./intents";
import { PREF_KEYS, readPref, writePref } from "../ui/prefs";
import { getSession } from "./session";
import { deskPerFile, openWindow, tenant, until } from "./frame.fixture";

const w = deskPerFile();

describe("toIntent", () => {
  it.each([
    [
      "a team chat",
      { area: "messages", mode: "chat", threadId: "t9" },
      { area: "messages", mode: "chat", threadId: "t9" },
    ],
    [
      "a text conversation",
      { area: "messages", mode: "messages", number: "+15550100" },
      { area: "messages", mode: "messages", number: "+15550100" },
    ],
    ["a chat without its thread", { area: "messages", mode: "chat" }, null],
    ["a fax", { area: "faxes", faxId: "f1" }, { area: "faxes", faxId: "f1" }],
    ["a call", { area: "calls", callId: "c1" }, { area: "calls", callId: "c1" }],
    ["a voicemail", { area: "voicemail", voicemailId: "v2" }, { area: "voicemail", voicemailId: "v2" }],
    [
      "a voicemail an older version named by callId",
      { area: "voicemail", callId: "v2" },
      { area: "voicemail", voicemailId: "v2" },
    ],
    ["the summary, which names Home", { area: "home" }, null],
    ["an area it knows nothing about", { area: "contacts", contactId: "x" }, null],
  ])("%s", (_why, target, intent) => {
    expect(toIntent(target)).toEqual(intent);
  });
});

describe("the root's hand-offs", () => {
  it("rebuilds on openFor but not on plain navigation, and keeps the calendar day only in Calendar", () => {
    navigate("calls");
    const before = frameState().visit;
    navigate("calls");
    expect(frameState().visit).toBe(before);
    openFor({ area: "calls", callId: "c1" }, "calls");
    expect(frameState()).toMatchObject({ area: "calls", visit: before + 1 });
    expect(peekIntent()).toEqual({ area: "calls", callId: "c1" });

    openCalendarDay("2026-03-04");
    expect(frameState()).toMatchObject({ area: "calendar", calendarDay: "2026-03-04" });
    navigate("home");
    expect(frameState().calendarDay).toBeNull();
  });

  it("writes the Messaging half before handing over a chat, and a later intent replaces an earlier one", () => {
    writePref(PREF_KEYS.messagingMode, "messages");
    openFor({ area: "faxes", faxId: "f1" }, "faxes");
    openFor({ area: "messages", mode: "chat", threadId: "t1" }, "messages");
    expect(readPref(PREF_KEYS.messagingMode, ["messages", "chat"], "messages")).toBe("chat");
    expect(peekIntent()).toEqual({ area: "messages", mode: "chat", threadId: "t1" });
  });
});

describe("what fills the window", () => {
  it("opens a person with one business straight into the shell, with no picker drawn", async () => {
    w.host = await openWindow(w.desk);
    render(<Root />);
    expect(await screen.findByRole("heading", { level: 1, name: "Home" })).toBeTruthy();
    expect(screen.queryByText("Choose a business")).toBeNull();
  });

  it("shows the picker for two businesses and the shell once one is chosen", async () => {
    w.host = await openWindow(w.desk, {
      tenants: [tenant("a", "Alpha Dental"), tenant("b", "Bolt Co", "past_due")],
    });
    render(<Root />);
    expect(await screen.findByText("Choose a business")).toBeTruthy();
    expect(screen.getByText("Velmaro · Past due")).toBeTruthy();
    await act(async () => screen.getByRole("button", { name: /Bolt Co/ }).click());
    await until(() => getSession().phase === "ready");
    expect(await screen.findByRole("button", { name: /^Signed in as Olivia Owens/ })).toBeTruthy();
  });

  it("keeps the frame and says so for an area the business does not allow", async () => {
    w.host = await openWindow(w.desk, { grants: ["messages.view"] });
    navigate("faxes");
    render(<Root />);
    expect(await screen.findByText("You cannot see faxes on this account")).toBeTruthy();
    // The title falls back to the business's name for an area the navigation does not offer.
    expect(screen.getByRole("heading", { level: 1, name: "Harbor Dental" })).toBeTruthy();
    navigate("home");
  });
});

describe("the window's duties", () => {
  it("applies keep-on-top once at start, and tells the tray the connection as soon as a business is open", async () => {
    writePref(PREF_KEYS.keepOnTop, "on");
    w.host = await openWindow(w.desk);
    render(<Root />);
    await until(() => w.host!.sent("tray_set_connection").length > 0, "a tray connection");
    expect(w.host.sent("window_set_always_on_top")).toEqual([{ on: true }]);
    expect(w.host.sent("tray_set_tooltip")).toContainEqual({ text: "Velmaro — Harbor Dental" });
    // Entering `ready` is itself news for the tray, or it would say "signed out" all session.
    expect(w.host.sent("tray_set_connection").at(-1)).toEqual({ state: "live" });
  });

  // The host's click events reach these through the bridge (tested there); here, what a click opens.
  it("opens what a notification was about only for an area the person may open", async () => {
    w.host = await openWindow(w.desk, { grants: ["calls.view", "messages.view"] });
    render(<Root />);
    await screen.findByRole("heading", { level: 1, name: "Home" });

    act(() => handleToastClick({ area: "faxes", faxId: "f1" }));
    expect(frameState().area).toBe("home");
    expect(peekIntent()).toBeNull();

    act(() => handleToastClick({ area: "messages", mode: "chat", threadId: "t7" }));
    expect(frameState().area).toBe("messages");
    expect(peekIntent()).toEqual({ area: "messages", mode: "chat", threadId: "t7" });

    act(() => handleToastClick({ area: "home" }));
    expect(frameState().area).toBe("home");
    expect(peekIntent()).toBeNull();
  });

  it("ignores a notification click before a business is open", async () => {
    w.host = await openWindow(w.desk, { tenants: [tenant("a", "Alpha"), tenant("b", "Bolt")] });
    navigate("home");
    render(<Root />);
    await screen.findByText("Choose a business");
    act(() => handleToastClick({ area: "calls", callId: "c1" }));
    expect(frameState().area).toBe("home");
  });
});

describe("telephone links", () => {
  it("holds the start link until a business is open, then offers it", async () => {
    w.host = await openWindow(w.desk, {
      tenants: [tenant("a", "Alpha"), tenant("b", "Bolt")],
      hostAnswers: { deep_link_take: () => "tel:+1 (555) 010-0199" },
    });
    render(<Root />);
    await screen.findByText("Choose a business");
    await until(() => frameState().heldLink !== null, "the start link");
    expect(screen.queryByRole("dialog")).toBeNull();

    await act(async () => screen.getByRole("button", { name: /Alpha/ }).click());
    const dialog = await screen.findByRole("dialog", { name: "Call this number?" });
    expect(within(dialog).getByText("(555) 010-0199")).toBeTruthy();
  });

  it("lets a link that arrives while the start link is taken win, since it is the newer one", async () => {
    let giveStart: (v: string) => void = () => {};
    w.host = await openWindow(w.desk, {
      hostAnswers: { deep_link_take: () => new Promise<string>((resolve) => (giveStart = resolve)) },
    });
    render(<Root />);
    await until(() => w.host!.listeners("desk://link") > 0, "the link listener");
    act(() => w.host!.emit("desk://link", "callto://5550100200"));
    await act(async () => giveStart("tel:5550100199"));
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText("(555) 010-0200")).toBeTruthy();
  });

  it("drops a link that is not a number without a word", async () => {
    w.host = await openWindow(w.desk);
    render(<Root />);
    await screen.findByRole("heading", { level: 1, name: "Home" });
    act(() => holdLink("tel:555-CALL-NOW"));
    expect(frameState().heldLink).toBeNull();
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("does not leave an offer standing for whoever signs in next", async () => {
    w.host = await openWindow(w.desk);
    render(<Root />);
    await screen.findByRole("heading", { level: 1, name: "Home" });
    act(() => holdLink("tel:5550100199"));
    expect(await screen.findByRole("dialog")).toBeTruthy();
    await act(() => getSession().signOut());
    expect(await screen.findByRole("heading", { name: "Sign in" })).toBeTruthy();
    expect(frameState().dial).toBeNull();
  });
});
