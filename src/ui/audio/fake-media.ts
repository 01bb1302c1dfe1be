// For tests in jsdom, which has no media playback: stands in for the media element's play, pause
// and duration, and for in-memory addresses. Real MP3 playback is covered in Chromium end to end.
import { vi } from "vitest";

export interface FakeMedia {
  /** Every element that was asked to play, in order. */
  made: HTMLMediaElement[];
  /** When true, the next plays are refused as the system would refuse them. */
  refusePlay: boolean;
  /** What the elements report as their duration. */
  duration: number;
}

export function fakeMedia(): FakeMedia {
  const state: FakeMedia = { made: [], refusePlay: false, duration: NaN };
  const paused = new WeakMap<HTMLMediaElement, boolean>();
  vi.spyOn(HTMLMediaElement.prototype, "paused", "get").mockImplementation(function (this: HTMLMediaElement) {
    return paused.get(this) ?? true;
  });
  vi.spyOn(HTMLMediaElement.prototype, "duration", "get").mockImplementation(() => state.duration);
  vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(function (this: HTMLMediaElement) {
    if (!state.made.includes(this)) state.made.push(this);
    if (state.refusePlay) return Promise.reject(new DOMException("no", "NotAllowedError"));
    paused.set(this, false);
    this.dispatchEvent(new Event("playing"));
    return Promise.resolve();
  });
  vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(function (this: HTMLMediaElement) {
    if (paused.get(this) === false) {
      paused.set(this, true);
      this.dispatchEvent(new Event("pause"));
    }
  });
  vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => {});
  URL.createObjectURL = vi.fn(() => "blob:fake");
  URL.revokeObjectURL = vi.fn();
  return state;
}
