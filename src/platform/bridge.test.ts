import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEV_CREDENTIAL_KEY, createBridge, osLabel, type ToastTarget } from "./bridge";
import { installFakeHost, type FakeHost } from "./fake-host";

let host: FakeHost | null = null;

function inHost(answers?: Parameters<typeof installFakeHost>[0]): FakeHost {
  host = installFakeHost(answers);
  return host;
}

/** Lets the bridge's started-but-not-awaited work (subscriptions, notifications) settle. */
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => {
  host?.uninstall();
  host = null;
  sessionStorage.clear();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("where it runs", () => {
  it("is decided on every call, never cached", () => {
    const bridge = createBridge();
    expect(bridge.platform()).toBe("browser");
    inHost();
    expect(bridge.platform()).toBe("host");
    expect(bridge.credentials.secure).toBe(true);
    host!.uninstall();
    expect(bridge.platform()).toBe("browser");
    expect(bridge.credentials.secure).toBe(false);
  });
});

describe("tray", () => {
  it.each([
    [-3, 0],
    [4.9, 4],
    [0, 0],
    [7, 7],
    [-0.5, 0],
    [Number.NaN, 0],
    [2 ** 40, 0xffff_ffff],
  ])("setBadge(%s) sends %s", async (count, sent) => {
    const h = inHost();
    await createBridge().tray.setBadge(count);
    expect(h.sent("tray_set_badge")).toEqual([{ count: sent }]);
  });

  it("sends the tooltip and the connection as given", async () => {
    const h = inHost();
    const bridge = createBridge();
    await bridge.tray.setTooltip("Velmaro — 3 need you");
    await bridge.tray.setConnection("signed-out");
    expect(h.calls).toEqual([
      { cmd: "tray_set_tooltip", args: { text: "Velmaro — 3 need you" } },
      { cmd: "tray_set_connection", args: { state: "signed-out" } },
    ]);
  });

  it("passes a refused tray command on to the caller", async () => {
    inHost({
      tray_set_connection: () => {
        throw new Error("No tray.");
      },
    });
    await expect(createBridge().tray.setConnection("live")).rejects.toThrow("No tray.");
  });

  it("does nothing outside the host", async () => {
    const bridge = createBridge();
    await expect(bridge.tray.setBadge(3)).resolves.toBeUndefined();
    await expect(bridge.win.toggleMaximise()).resolves.toBe(false);
    await expect(bridge.win.isMaximised()).resolves.toBe(false);
  });
});

describe("host event subscriptions", () => {
  it("ending one at once, before the host has it, leaves no listener behind", async () => {
    const h = inHost();
    const release = h.holdListen("desk://maximised");
    const heard: boolean[] = [];
    const off = createBridge().win.onMaximised((m) => heard.push(m));
    off();
    release();
    await off.ready;
    await settle();
    expect(h.listeners("desk://maximised")).toBe(0);
    h.emit("desk://maximised", true);
    expect(heard).toEqual([]);
  });

  it("delivers the maximised flag until ended", async () => {
    const h = inHost();
    const heard: boolean[] = [];
    const off = createBridge().win.onMaximised((m) => heard.push(m));
    await off.ready;
    h.emit("desk://maximised", true);
    h.emit("desk://maximised", false);
    off();
    h.emit("desk://maximised", true);
    expect(heard).toEqual([true, false]);
    expect(h.listeners("desk://maximised")).toBe(0);
  });

  it("a failed subscription is ignored; the subscriber hears nothing", async () => {
    const h = inHost();
    h.failListen("desk://link");
    const off = createBridge().telLinks.on(() => {});
    await expect(off.ready).resolves.toBeUndefined();
    expect(() => off()).not.toThrow();
  });

  it("telephone links: subscribed first, then the pending one taken, nothing lost in between", async () => {
    const h = inHost({ deep_link_take: () => "tel:911" });
    const bridge = createBridge();
    const links: string[] = [];
    const off = bridge.telLinks.on((l) => links.push(l));
    await off.ready;
    h.emit("desk://link", "tel:5550100");
    h.emit("desk://link", { not: "text" });
    expect(await bridge.telLinks.take()).toBe("tel:911");
    expect(links).toEqual(["tel:5550100"]);
  });

  it("a refused deep_link_take or hotkey_status gives null", async () => {
    const refuse = () => {
      throw new Error("No.");
    };
    inHost({ deep_link_take: refuse, hotkey_status: refuse });
    const bridge = createBridge();
    expect(await bridge.telLinks.take()).toBeNull();
    expect(await bridge.hotkeyStatus()).toBeNull();
  });
});

describe("notifications inside the host", () => {
  it("numbers wrap from 1 999 999 999 to 0", async () => {
    const h = inHost();
    const bridge = createBridge({ startNumber: 1_999_999_998 });
    await bridge.notify.show("A", "a");
    await bridge.notify.show("B", "b");
    await bridge.notify.show("C", "c");
    expect(h.sent("notify_send").map((a) => a?.id)).toEqual([1_999_999_999, 0, 1]);
  });

  it("starts below one million when not told", async () => {
    const h = inHost();
    await createBridge().notify.show("A", "a");
    const id = h.sent("notify_send")[0]?.id as number;
    expect(Number.isInteger(id) && id >= 0 && id <= 1_000_000).toBe(true);
  });

  it("sends the default sound and the target as extra data", async () => {
    const h = inHost();
    await createBridge({ startNumber: 9 }).notify.show("New text", "From Ann", {
      area: "messages",
      id: "t1",
    });
    expect(h.sent("notify_send")).toEqual([
      {
        id: 10,
        title: "New text",
        body: "From Ann",
        sound: "Default",
        extra: { area: "messages", id: "t1" },
      },
    ]);
  });

  it("the 201st target removes the oldest; a click on that old one reports null", async () => {
    const h = inHost();
    const bridge = createBridge({ startNumber: 0 });
    const clicks: Array<ToastTarget | null> = [];
    bridge.onToastClick((t) => clicks.push(t));
    for (let i = 1; i <= 201; i++) await bridge.notify.show("t", "b", { area: "calls", id: String(i) });
    await settle();
    h.emit("desk://notification", { id: 1, extra: null });
    h.emit("desk://notification", { id: 2, extra: null });
    h.emit("desk://notification", { id: 201 });
    expect(clicks).toEqual([null, { area: "calls", id: "2" }, { area: "calls", id: "201" }]);
  });

  it("a click's own extra data wins, with every value turned into text", async () => {
    const h = inHost();
    const bridge = createBridge();
    const clicks: Array<ToastTarget | null> = [];
    bridge.onToastClick((t) => clicks.push(t));
    await settle();
    h.emit("desk://notification", { id: 5, extra: { area: "voicemail", id: 42 } });
    h.emit("desk://notification", { extra: { id: "no area" } });
    h.emit("desk://notification", "garbage");
    expect(clicks).toEqual([{ area: "voicemail", id: "42" }, null, null]);
  });

  it("a packaged toast raises exactly one notification", async () => {
    const h = inHost({ desk_toast: () => true });
    const bridge = createBridge();
    const clicks: Array<ToastTarget | null> = [];
    bridge.onToastClick((t) => clicks.push(t));
    await bridge.notify.show("Missed call", "Ann", { area: "calls", id: "c1" });
    expect(h.calls.map((c) => c.cmd)).toEqual(["desk_toast"]);
    expect(h.sent("desk_toast")).toEqual([
      { title: "Missed call", body: "Ann", target: { area: "calls", id: "c1" } },
    ]);
    await settle();
    h.emit("desk://toast-click", { area: "calls", id: "c1" });
    h.emit("desk://toast-click", null);
    expect(clicks).toEqual([{ area: "calls", id: "c1" }, null]);
  });

  it("a refused desk_toast falls through to the notification facility", async () => {
    const h = inHost({
      desk_toast: () => {
        throw new Error("unknown command");
      },
    });
    await createBridge().notify.show("T", "B");
    expect(h.calls.map((c) => c.cmd)).toEqual(["desk_toast", "notify_permission", "notify_send"]);
    expect(h.sent("notify_send")[0]?.extra).toBeNull();
  });

  it.each(["default", "denied"])(
    "without permission (%s) it shows nothing and never asks",
    async (answer) => {
      const h = inHost({ notify_permission: () => answer });
      await createBridge().notify.show("T", "B", { area: "calls" });
      expect(h.calls.map((c) => c.cmd)).toEqual(["desk_toast", "notify_permission"]);
    },
  );

  it("a failing send is silent", async () => {
    inHost({
      notify_send: () => {
        throw new Error("Focus Assist");
      },
    });
    await expect(createBridge().notify.show("T", "B")).resolves.toBeUndefined();
  });

  it("ask requests permission only when it is not granted, and ignores failures", async () => {
    const h = inHost({ notify_permission: () => "default", notify_request: () => "granted" });
    expect(await createBridge().notify.ask()).toBe("granted");
    expect(h.calls.map((c) => c.cmd)).toEqual(["notify_permission", "notify_request"]);
    h.answer("notify_permission", () => {
      throw new Error("no bus");
    });
    expect(await createBridge().notify.ask()).toBe("denied");
  });

  it("click listeners: a throwing one does not stop the others, and removal stops only that one", async () => {
    vi.useFakeTimers();
    try {
      const h = inHost();
      const bridge = createBridge();
      const heard: string[] = [];
      bridge.onToastClick(() => {
        throw new Error("broken");
      });
      const off = bridge.onToastClick(() => heard.push("second"));
      bridge.onToastClick(() => heard.push("third"));
      await vi.advanceTimersByTimeAsync(0);
      h.emit("desk://toast-click", { area: "home" });
      off();
      h.emit("desk://toast-click", { area: "home" });
      expect(heard).toEqual(["second", "third", "third"]);
      expect(() => vi.runAllTimers()).toThrow("broken");
      // Wired once however many listeners came.
      expect(h.listeners("desk://toast-click")).toBe(1);
      expect(h.listeners("desk://notification")).toBe(1);
    } finally {
      vi.useRealTimers();
    }
  });

  it("a failed wiring is tried again by the next listener, without hearing a source twice", async () => {
    const h = inHost();
    h.failListen("desk://notification");
    const bridge = createBridge();
    const clicks: Array<ToastTarget | null> = [];
    bridge.onToastClick((t) => clicks.push(t));
    await settle();
    expect(h.listeners("desk://toast-click")).toBe(0);
    h.uninstall();
    const fresh = inHost();
    bridge.onToastClick(() => {});
    await settle();
    expect(fresh.listeners("desk://toast-click")).toBe(1);
    expect(fresh.listeners("desk://notification")).toBe(1);
    fresh.emit("desk://toast-click", { area: "faxes" });
    expect(clicks).toEqual([{ area: "faxes" }]);
  });
});

describe("notifications in a browser", () => {
  class FakeNotification {
    static permission: NotificationPermission = "default";
    static requestPermission = vi.fn(async () => "granted" as NotificationPermission);
    static shown: FakeNotification[] = [];
    onclick: (() => void) | null = null;
    close = vi.fn();
    constructor(
      public title: string,
      public options: NotificationOptions,
    ) {
      FakeNotification.shown.push(this);
    }
  }

  beforeEach(() => {
    FakeNotification.permission = "default";
    FakeNotification.shown = [];
    FakeNotification.requestPermission.mockClear();
    vi.stubGlobal("Notification", FakeNotification);
  });

  it("with permission undecided, show shows nothing and asks nothing", async () => {
    await createBridge().notify.show("T", "B");
    expect(FakeNotification.shown).toEqual([]);
    expect(FakeNotification.requestPermission).not.toHaveBeenCalled();
  });

  it("with permission granted, a click focuses, closes and reports the target", async () => {
    FakeNotification.permission = "granted";
    const focus = vi.spyOn(window, "focus").mockImplementation(() => {});
    const bridge = createBridge();
    const clicks: Array<ToastTarget | null> = [];
    bridge.onToastClick((t) => clicks.push(t));
    await bridge.notify.show("Missed call", "Ann", { area: "calls", id: "c9" });
    const [shown] = FakeNotification.shown;
    expect([shown.title, shown.options.body]).toEqual(["Missed call", "Ann"]);
    shown.onclick?.();
    expect(focus).toHaveBeenCalled();
    expect(shown.close).toHaveBeenCalled();
    expect(clicks).toEqual([{ area: "calls", id: "c9" }]);
  });

  it("ask requests only while undecided", async () => {
    expect(await createBridge().notify.ask()).toBe("granted");
    FakeNotification.permission = "denied";
    expect(await createBridge().notify.ask()).toBe("denied");
    expect(FakeNotification.requestPermission).toHaveBeenCalledTimes(1);
  });
});

describe("credentials", () => {
  const cred = { token: "tok", expiresAt: "2030-01-01T00:00:00Z", account: "ann@example.com" };

  it("outside the host live in this window's session storage and say so", async () => {
    const bridge = createBridge();
    expect(bridge.credentials.secure).toBe(false);
    expect(await bridge.credentials.load()).toBeNull();
    await bridge.credentials.save({ ...cred, extra: "dropped" } as typeof cred);
    expect(JSON.parse(sessionStorage.getItem(DEV_CREDENTIAL_KEY)!)).toEqual(cred);
    expect(localStorage.getItem(DEV_CREDENTIAL_KEY)).toBeNull();
    expect(await bridge.credentials.load()).toEqual(cred);
    await bridge.credentials.clear();
    expect(await bridge.credentials.load()).toBeNull();
  });

  it.each([
    ["not JSON", "{oops"],
    ["JSON but not a record", "[1]"],
    ["null", "null"],
  ])("an unreadable development credential (%s) gives null", async (_name, text) => {
    sessionStorage.setItem(DEV_CREDENTIAL_KEY, text);
    expect(await createBridge().credentials.load()).toBeNull();
  });

  it("a refused storage write is ignored", async () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("QuotaExceededError");
    });
    await expect(createBridge().credentials.save(cred)).resolves.toBeUndefined();
  });

  it("inside the host go through the credential commands, refusals reaching the caller", async () => {
    const h = inHost({ credential_load: () => cred });
    const bridge = createBridge();
    expect(await bridge.credentials.load()).toEqual(cred);
    await bridge.credentials.save(cred);
    await bridge.credentials.clear();
    expect(h.calls.map((c) => c.cmd)).toEqual(["credential_load", "credential_save", "credential_clear"]);
    expect(h.sent("credential_save")).toEqual([{ cred }]);
    expect(sessionStorage.getItem(DEV_CREDENTIAL_KEY)).toBeNull();
    h.answer("credential_load", () => {
      throw new Error("The keyring is locked.");
    });
    await expect(bridge.credentials.load()).rejects.toThrow("The keyring is locked.");
  });
});

describe("distribution", () => {
  it.each([
    ["direct", true, true],
    ["store", true, false],
    ["direct", false, false],
  ] as const)(
    "%s, inside the host %s: autostart and updates available %s",
    (distribution, inside, available) => {
      if (inside) inHost();
      const bridge = createBridge({ distribution });
      expect(bridge.distribution).toBe(distribution);
      expect(bridge.autostart.available).toBe(available);
      expect(bridge.updater.available).toBe(available);
    },
  );

  it("autostart goes through its commands only where available", async () => {
    const h = inHost({ autostart_enabled: () => true });
    const direct = createBridge({ distribution: "direct" });
    expect(await direct.autostart.enabled()).toBe(true);
    await direct.autostart.set(false);
    const store = createBridge({ distribution: "store" });
    expect(await store.autostart.enabled()).toBe(false);
    await store.autostart.set(true);
    expect(h.calls).toEqual([
      { cmd: "autostart_enabled", args: undefined },
      { cmd: "autostart_set", args: { on: false } },
    ]);
  });

  it("passes a refused autostart question on, so the menu can say it could not check", async () => {
    inHost({
      autostart_enabled: () => {
        throw new Error("The autostart folder could not be read.");
      },
    });
    await expect(createBridge({ distribution: "direct" }).autostart.enabled()).rejects.toThrow(
      "The autostart folder could not be read.",
    );
  });
});

describe("opening pages", () => {
  it("inside the host uses the page opener and opens nothing here", async () => {
    const h = inHost();
    const open = vi.spyOn(window, "open").mockImplementation(() => null);
    expect(await createBridge().openExternal("http://127.0.0.1:3000/forgot")).toBe(true);
    expect(h.sent("page_open")).toEqual([{ url: "http://127.0.0.1:3000/forgot" }]);
    expect(open).not.toHaveBeenCalled();
  });

  it("a page the opener refuses is never rendered in this window in a release build", async () => {
    inHost({
      page_open: () => {
        throw new Error("Only portal pages open.");
      },
    });
    const open = vi.spyOn(window, "open").mockImplementation(() => null);
    expect(await createBridge({ devBuild: false }).openExternal("https://idp.example/")).toBe(false);
    expect(open).not.toHaveBeenCalled();
    expect(await createBridge({ devBuild: true }).openExternal("https://idp.example/")).toBe(true);
    expect(open).toHaveBeenCalledWith("https://idp.example/", "_blank", "noopener,noreferrer");
  });

  it("in a browser opens a new browsing context without opener or referrer", async () => {
    const open = vi.spyOn(window, "open").mockImplementation(() => null);
    expect(await createBridge().openExternal("http://127.0.0.1:3000/forgot")).toBe(true);
    expect(open).toHaveBeenCalledWith("http://127.0.0.1:3000/forgot", "_blank", "noopener,noreferrer");
  });
});

describe("system facts", () => {
  it("outside the host are honest about being a browser", async () => {
    vi.stubGlobal("devicePixelRatio", 1.5);
    const info = await createBridge().systemInfo();
    expect(info).toEqual({
      app_version: "0.1.0-dev",
      os: navigator.userAgent,
      arch: "unknown",
      webview: "browser",
      dpi_scale: 1.5,
    });
    vi.stubGlobal("devicePixelRatio", undefined);
    expect((await createBridge().systemInfo()).dpi_scale).toBe(1);
  });

  it("inside the host are the host's", async () => {
    inHost();
    expect(await createBridge().systemInfo()).toEqual({
      app_version: "0.1.0",
      os: "linux",
      arch: "x86_64",
      webview: "WebKitGTK",
      dpi_scale: 1,
    });
  });

  it.each([
    ["linux", "Linux"],
    ["windows", "Windows"],
    ["macos", "macOS"],
    ["freebsd", "Freebsd"],
    ["", ""],
  ])("osLabel(%j) is %j", (os, label) => {
    expect(osLabel(os)).toBe(label);
  });
});

describe("updates", () => {
  it("no update is null; a release can be downloaded, then installed and the app restarted", async () => {
    const h = inHost({ update_check: () => null });
    const bridge = createBridge({ distribution: "direct" });
    expect(await bridge.updater.check()).toBeNull();
    h.answer("update_check", () => ({ version: "0.2.0", notes: "Faster.", date: null }));
    const found = await bridge.updater.check();
    expect(found).toMatchObject({ version: "0.2.0", notes: "Faster.", date: null });
    await found!.download();
    await found!.installAndRestart();
    expect(h.calls.map((c) => c.cmd)).toEqual([
      "update_check",
      "update_check",
      "update_download",
      "update_install",
      "app_restart",
    ]);
  });

  it("a check that does not answer within 30 s fails with a sentence naming the time-out", async () => {
    vi.useFakeTimers();
    try {
      inHost({ update_check: () => new Promise(() => {}) });
      const pending = createBridge({ distribution: "direct" }).updater.check();
      const outcome = expect(pending).rejects.toThrow("timed out");
      await vi.advanceTimersByTimeAsync(30_000);
      await outcome;
    } finally {
      vi.useRealTimers();
    }
  });

  it("outside the host there is nothing to check", async () => {
    expect(await createBridge().updater.check()).toBeNull();
  });
});
