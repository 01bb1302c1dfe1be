import { afterEach, describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import {
  keepOnTop,
  notificationsOn,
  PREF_KEYS,
  readPref,
  resetUnsavedPrefs,
  setKeepOnTop,
  setNotificationsOn,
  setSidebarFolded,
  sidebarFolded,
  usePref,
  writePref,
} from "./prefs";

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
  resetUnsavedPrefs();
});

function refuseStorage() {
  const refuse = () => {
    throw new DOMException("denied", "SecurityError");
  };
  vi.spyOn(Storage.prototype, "getItem").mockImplementation(refuse);
  vi.spyOn(Storage.prototype, "setItem").mockImplementation(refuse);
}

describe("readPref", () => {
  it.each([
    ["a listed value", "off", "off"],
    ["a value outside the list", "yes", "on"],
    ["the empty text", "", "on"],
    ["nothing stored", null, "on"],
  ])("reads %s", (_why, stored, expected) => {
    if (stored !== null) localStorage.setItem(PREF_KEYS.notifications, stored);
    expect(readPref(PREF_KEYS.notifications, ["on", "off"], "on")).toBe(expected);
  });
});

describe("named preferences", () => {
  it("have their defaults and round-trip through storage", () => {
    expect([notificationsOn(), keepOnTop(), sidebarFolded()]).toEqual([true, false, false]);
    setNotificationsOn(false);
    setKeepOnTop(true);
    setSidebarFolded(true);
    expect([notificationsOn(), keepOnTop(), sidebarFolded()]).toEqual([false, true, true]);
    expect(localStorage.getItem("kd-desk-notifications")).toBe("off");
    expect(localStorage.getItem("kd-desk-keep-on-top")).toBe("on");
    expect(localStorage.getItem("kd-desk-rail")).toBe("on");
  });

  it("answer defaults from a storage that throws, and toggles still last for the window's life", () => {
    refuseStorage();
    expect(notificationsOn()).toBe(true);
    expect(keepOnTop()).toBe(false);
    expect(readPref(PREF_KEYS.appearance, ["light", "dark", "system"], "system")).toBe("system");
    setNotificationsOn(false);
    setKeepOnTop(true);
    expect(notificationsOn()).toBe(false);
    expect(keepOnTop()).toBe(true);
    setKeepOnTop(false);
    expect(keepOnTop()).toBe(false);
  });

  it("keep a value whose write was refused even while reads still work", () => {
    localStorage.setItem(PREF_KEYS.rail, "off");
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    setSidebarFolded(true);
    expect(sidebarFolded()).toBe(true);
  });
});

describe("usePref", () => {
  it("redraws on every write of its key, wherever it came from", () => {
    const { result } = renderHook(() => usePref(PREF_KEYS.calView, ["day", "week", "month"], "week"));
    expect(result.current[0]).toBe("week");
    act(() => result.current[1]("day"));
    expect(result.current[0]).toBe("day");
    act(() => writePref(PREF_KEYS.calView, "month"));
    expect(result.current[0]).toBe("month");
    expect(localStorage.getItem(PREF_KEYS.calView)).toBe("month");
  });
});
