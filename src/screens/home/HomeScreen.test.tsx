import { fireEvent, render, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { HomeResponse } from "../../api/live";
import { frameState, resetFrame } from "../../app/frame";
import { peekIntent, setIntent } from "../../app/intents";
import type { Live } from "../../app/live/look";

// Home draws whatever the live look last published; the look itself is tested on its own.
const look = vi.hoisted(() => ({
  live: { home: null, homeError: null, badges: null, at: null } as Live,
  refresh: vi.fn(),
}));
vi.mock("../../app/live/look", () => ({
  useLive: () => look.live,
  refreshLive: look.refresh,
}));

const { default: HomeScreen } = await import("./HomeScreen");

const home = (extra: Partial<HomeResponse> = {}): HomeResponse => ({ needs: [], ...extra });

function draw(live: Partial<Live>) {
  look.live = { home: null, homeError: null, badges: null, at: null, ...live };
  const navigate = vi.fn();
  render(<HomeScreen visit={0} wide navigate={navigate} />);
  return navigate;
}

describe("Home", () => {
  beforeEach(() => {
    setIntent(null);
    resetFrame();
    localStorage.clear();
    look.refresh.mockReset();
  });

  it("before the first answer: a skeleton named for what is loading", () => {
    draw({});
    expect(screen.getByRole("status")).toHaveProperty("textContent", "Loading what needs you");
  });

  it("a first load that failed shows the sentence and Try again looks again", () => {
    draw({ homeError: "Home could not be loaded." });
    const alert = screen.getByRole("alert");
    expect(alert.textContent).toContain("That did not load");
    expect(alert.textContent).toContain("Home could not be loaded.");
    fireEvent.click(within(alert).getByRole("button", { name: "Try again" }));
    expect(look.refresh).toHaveBeenCalledTimes(1);
  });

  it("a later failure keeps the record on screen", () => {
    draw({ home: home(), homeError: "Can't reach Velmaro right now." });
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText("You're all caught up")).toBeTruthy();
  });

  it("with nothing waiting: all caught up, no count, and no figure row without figures", () => {
    draw({ home: home() });
    expect(screen.getByText("Nothing unanswered, unheard or unread this week.")).toBeTruthy();
    expect(screen.queryByRole("list", { name: "Figures" })).toBeNull();
    expect(screen.getByRole("heading", { name: "Needs you" }).parentElement?.textContent).toBe("Needs you");
  });

  it("figures open their areas without setting an intent", () => {
    const navigate = draw({
      home: home({
        today: { calls: 12, received: 9, unanswered: 3, message_left: 1 },
        phones: { registered: 3, total: 4 },
      }),
    });
    const figures = within(screen.getByRole("list", { name: "Figures" })).getAllByRole("button");
    expect(figures.map((b) => b.textContent)).toEqual([
      "Calls today129 received",
      "Unanswered3today",
      "Voicemails1left today",
      "Phones online3 / 41 offline",
    ]);
    fireEvent.click(figures[2]);
    fireEvent.click(figures[3]);
    expect(navigate.mock.calls).toEqual([["voicemail"], ["devices"]]);
    expect(peekIntent()).toBeNull();
  });

  it("rows keep the service's order and say who, what and when", () => {
    draw({
      home: home({
        needs: [
          {
            kind: "voicemail",
            id: "v1",
            who: "+15550100199",
            detail: "0:42 · Front desk",
            at: "2025-03-12T09:00:00Z",
          },
          {
            kind: "message_in",
            id: "m1",
            who: "Dana Reyes",
            number: "+15550100111",
            detail: "On my way",
            at: "2025-03-12T09:30:00Z",
          },
          { kind: "unanswered_call", id: "c1", who: "", detail: "Main line", at: undefined },
        ],
      }),
    });
    const rows = screen.getAllByRole("button").filter((b) => b.classList.contains("home-row"));
    expect(rows.map((r) => r.querySelector(".row-title")?.textContent)).toEqual([
      "(555) 010-0199",
      "Dana Reyes",
      "Unknown caller",
    ]);
    // Unnamed rows are numbers in the monospaced face behind the kind's glyph; named ones get an avatar.
    expect(rows[0].querySelector(".row-title")?.classList.contains("mono")).toBe(true);
    expect(rows[0].querySelector(".avatar")).toBeNull();
    expect(rows[1].querySelector(".avatar")?.textContent).toBe("DR");
    expect(rows[1].querySelector(".row-title")?.classList.contains("mono")).toBe(false);
    expect(rows[2].querySelector(".home-when")?.textContent).toBe("—");
    expect(rows[2].querySelector(".home-when")?.getAttribute("title")).toBe("Not recorded");
    expect(screen.getByText("3", { selector: "[aria-hidden]" })).toBeTruthy();
    expect(screen.getByText("3 waiting")).toBeTruthy();
  });

  it.each([
    [
      "a Team Chat row writes chat as Messaging's half, then opens the conversation",
      { kind: "chat_unread", id: "th7", who: "Sam Lee", detail: "Lunch?" },
      "messages",
      { area: "messages", mode: "chat", threadId: "th7" },
      "chat",
    ],
    [
      "a named text opens on its number, not the name",
      { kind: "message_in", id: "m1", who: "Dana Reyes", number: "+15550100111", detail: "Hi" },
      "messages",
      { area: "messages", mode: "messages", number: "+15550100111" },
      "messages",
    ],
    [
      "a voicemail opens Voicemail at that message",
      { kind: "voicemail", id: "v1", who: "Dana Reyes", detail: "0:12" },
      "voicemail",
      { area: "voicemail", voicemailId: "v1" },
      null,
    ],
  ])("%s", (_name, item, area, intent, mode) => {
    draw({ home: home({ needs: [item] }) });
    fireEvent.click(screen.getByRole("button", { name: new RegExp(item.who) }));
    expect(peekIntent()).toEqual(intent);
    expect(localStorage.getItem("kd-desk-messaging-mode")).toBe(mode);
    // A hand-off, so the area opens afresh at the item even when it was the last one shown.
    expect(frameState()).toMatchObject({ area, visit: 1 });
  });
});
