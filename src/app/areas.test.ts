import { describe, expect, it } from "vitest";
import {
  AREAS,
  areaAllowed,
  areaByKey,
  areaName,
  findSearchBox,
  navGroups,
  navOrder,
  shortcutFor,
  shownAreas,
  tabLayout,
  type AreaKey,
  type KeyPress,
} from "./areas";

const holding =
  (...grants: string[]) =>
  (g: string) =>
    grants.includes(g);

const EVERY_GRANT = holding(
  "calls.view",
  "calls.view_own",
  "calls.originate",
  "messages.view",
  "faxes.view",
  "contacts.view",
  "calendar.view",
  "devices.view",
  "people.view",
  "business_hours.view",
  "numbers.view",
  "analytics.view",
);

describe("area gating", () => {
  it("shows only the call areas and the open ones to a holder of calls.view_own", () => {
    expect(shownAreas(holding("calls.view_own"), {})).toEqual([
      "home",
      "calls",
      "live",
      "voicemail",
      "messages",
      "followups",
      "greeting",
      "myforwarding",
      "mydevices",
      "help",
    ]);
  });

  it.each([
    ["switched on", { providers_rooms: true }, true],
    ["switched off", { providers_rooms: false }, false],
    ["a truthy non-boolean", { providers_rooms: "yes" }, false],
    ["absent", {}, false],
    ["no features at all", null, false],
  ])("Providers and Rooms with the feature %s", (_why, features, shown) => {
    const keys = shownAreas(EVERY_GRANT, features);
    expect(keys.includes("providers")).toBe(shown);
    expect(keys.includes("rooms")).toBe(shown);
    expect(keys.includes("calendar")).toBe(true);
  });

  it("needs the grant as well as the feature", () => {
    expect(areaAllowed("rooms", holding("calls.view"), { providers_rooms: true })).toBe(false);
  });

  it("lets Follow-ups in on messages.view alone, but not Live calls on calls.originate alone", () => {
    expect(areaAllowed("followups", holding("messages.view"), {})).toBe(true);
    expect(areaAllowed("live", holding("calls.originate"), {})).toBe(false);
    expect(areaAllowed("calls", holding("calls.originate"), {})).toBe(true);
  });

  it("keeps Messaging and Voicemail open to somebody holding nothing", () => {
    const none = () => false;
    expect(areaAllowed("messages", none, {})).toBe(true);
    expect(areaAllowed("voicemail", none, {})).toBe(true);
    expect(areaAllowed("faxes", none, {})).toBe(false);
  });
});

describe("navigation groups", () => {
  it("draws every area once, group by group, Help last", () => {
    const order = navOrder(navGroups(shownAreas(EVERY_GRANT, { providers_rooms: true })));
    expect(order).toHaveLength(AREAS.length);
    expect(order.slice(0, 8)).toEqual([
      "home",
      "calls",
      "live",
      "voicemail",
      "messages",
      "followups",
      "faxes",
      "contacts",
    ]);
    expect(order.slice(8, 11)).toEqual(["greeting", "myforwarding", "mydevices"]);
    expect(order[order.length - 1]).toBe("help");
  });

  it("leaves out a group with nothing shown", () => {
    const groups = navGroups(shownAreas(holding("calls.view_own"), {}));
    expect(groups.map((g) => g.key)).toEqual(["inbox", "me", "help"]);
    expect(groups.find((g) => g.key === "me")?.label).toBe("Me");
  });

  it("counts Ctrl+7 among the drawn areas: with Faxes hidden, the seventh is Contacts", () => {
    const order = navOrder(
      navGroups(shownAreas(holding("calls.view", "messages.view", "contacts.view"), {})),
    );
    expect(order[6]).toBe("contacts");
  });
});

describe("compact tabs", () => {
  it.each<[string, AreaKey[], AreaKey[], AreaKey[]]>([
    [
      "everything shown",
      shownAreas(EVERY_GRANT, {}),
      ["home", "calls", "messages", "voicemail"],
      ["live", "followups", "faxes", "contacts"],
    ],
    [
      "without Calls, the next candidates move up",
      shownAreas(holding("contacts.view", "messages.view"), {}),
      ["home", "messages", "voicemail", "contacts"],
      ["followups"],
    ],
  ])("%s", (_why, shown, tabs, inboxRest) => {
    const layout = tabLayout(shown);
    expect(layout.tabs).toEqual(tabs);
    expect(layout.more[0].areas).toEqual(inboxRest);
    expect(layout.more[layout.more.length - 1].areas).toEqual(["help"]);
  });

  it("has nothing for More when every shown area fits the bar", () => {
    expect(tabLayout(["home", "messages"]).more).toEqual([]);
  });
});

describe("areaName", () => {
  it.each([
    [undefined, "Messaging"],
    [0, "Messaging"],
    [-2, "Messaging"],
    [Number.NaN, "Messaging"],
    [7, "Messaging, 7 new"],
    [99, "Messaging, 99 new"],
    [150, "Messaging, more than 99 new"],
  ])("count %s reads %j", (news, name) => {
    expect(areaName({ label: "Messaging", news })).toBe(name);
  });

  it("falls back to Help for an unknown key", () => {
    expect(areaByKey("nope" as AreaKey).key).toBe("help");
  });
});

describe("shortcutFor", () => {
  const press = (over: Partial<KeyPress>): KeyPress => ({
    key: "",
    code: "",
    ctrlKey: true,
    metaKey: false,
    altKey: false,
    shiftKey: false,
    ...over,
  });

  it.each<[string, Partial<KeyPress>, ReturnType<typeof shortcutFor>]>([
    ["Ctrl+1", { key: "1", code: "Digit1" }, { kind: "area", index: 0 }],
    ["Ctrl+9", { key: "9", code: "Digit9" }, { kind: "area", index: 8 }],
    ["AZERTY digit row types & at Digit1", { key: "&", code: "Digit1" }, { kind: "area", index: 0 }],
    ["typed digit with no physical code", { key: "3", code: "" }, { kind: "area", index: 2 }],
    ["Cmd on a Mac", { key: "2", code: "Digit2", ctrlKey: false, metaKey: true }, { kind: "area", index: 1 }],
    ["Ctrl+0 is nothing", { key: "0", code: "Digit0" }, null],
    ["Ctrl+F", { key: "f", code: "KeyF" }, { kind: "search" }],
    ["Ctrl+K upper case", { key: "K", code: "KeyK" }, { kind: "search" }],
    ["Ctrl+N", { key: "n", code: "KeyN" }, { kind: "new-text" }],
    ["Ctrl+Alt+1", { key: "1", code: "Digit1", altKey: true }, null],
    ["Ctrl+Shift+1", { key: "!", code: "Digit1", shiftKey: true }, null],
    ["a digit without Ctrl", { key: "1", code: "Digit1", ctrlKey: false }, null],
    ["Ctrl+S", { key: "s", code: "KeyS" }, null],
  ])("%s", (_why, over, action) => {
    expect(shortcutFor(press(over))).toEqual(action);
  });
});

describe("findSearchBox", () => {
  const content = (html: string) => {
    const box = document.createElement("div");
    box.innerHTML = html;
    document.body.append(box);
    return box;
  };

  it.each([
    ["a search input", `<input id="a"><input id="want" type="search">`],
    ["the list kit's search field", `<input id="a"><div class="search-field"><input id="want"></div>`],
    [
      "an accessible name beginning Search",
      `<input id="a" aria-label="Name"><input id="want" aria-label="Search calls">`,
    ],
    ["a label beginning Search", `<label>Name <input id="a"></label><label>Search <input id="want"></label>`],
    [
      "skipping disabled, inert and hidden boxes",
      `<input type="search" disabled><div inert><input type="search"></div>
       <div style="display:none"><input type="search"></div><div hidden><input type="search"></div>
       <input id="want" type="search">`,
    ],
  ])("finds %s", (_why, html) => {
    const box = content(html);
    expect(findSearchBox(box)?.id).toBe("want");
    box.remove();
  });

  it("finds nothing when the screen has no search box", () => {
    const box = content(`<input aria-label="Name"><textarea></textarea>`);
    expect(findSearchBox(box)).toBeNull();
    expect(findSearchBox(null)).toBeNull();
    box.remove();
  });
});
