import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DeskError } from "../../api/client";
import { AudioPlayer } from "./AudioPlayer";
import { fakeMedia, type FakeMedia } from "./fake-media";

let media: FakeMedia;

beforeEach(() => {
  media = fakeMedia();
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const bytes = () => new Blob([new Uint8Array([1, 2, 3])], { type: "audio/mpeg" });
const deferred = <T,>() => {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
};

const playButton = () => screen.getByRole("button", { name: /^(Play|Pause) the message/ });

describe("AudioPlayer", () => {
  it("shows 0:00 and a dash before loading when no length is known, with seeking disabled", () => {
    render(
      <AudioPlayer load={() => Promise.resolve(bytes())} knownLength={null} label="the message from Dana" />,
    );
    expect(screen.getByText("0:00 / —")).toBeTruthy();
    const slider = screen.getByRole("slider", { name: "Seek within the message from Dana" });
    expect(slider.getAttribute("aria-disabled")).toBe("true");
    expect(screen.getAllByText("", { selector: ".audio-bar" })).toHaveLength(46);
  });

  it("fetches once for two quick presses, plays, and reports started only once", async () => {
    const fetch = deferred<Blob>();
    const load = vi.fn(() => fetch.promise);
    const started = vi.fn();
    render(<AudioPlayer load={load} knownLength={30} label="the message from Dana" onStarted={started} />);
    fireEvent.click(playButton());
    fireEvent.click(playButton());
    expect(load).toHaveBeenCalledTimes(1);
    await act(async () => fetch.resolve(bytes()));
    expect(started).toHaveBeenCalledTimes(1);
    expect(playButton().getAttribute("aria-label")).toBe("Pause the message from Dana");

    fireEvent.click(playButton()); // pause
    fireEvent.click(playButton()); // play again
    await act(async () => media.made[0].dispatchEvent(new Event("ended")));
    fireEvent.click(playButton());
    expect(started).toHaveBeenCalledTimes(1);
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("shows the service's sentence for a failed fetch and fetches again on the next press", async () => {
    const load = vi
      .fn<() => Promise<Blob>>()
      .mockRejectedValueOnce(new DeskError("gone", "That recording is no longer on file.", 410))
      .mockRejectedValueOnce(new TypeError("boom"))
      .mockResolvedValueOnce(bytes());
    render(<AudioPlayer load={load} knownLength={30} label="the message from Dana" />);
    await act(async () => fireEvent.click(playButton()));
    expect(screen.getByRole("alert").textContent).toBe("That recording is no longer on file.");
    await act(async () => fireEvent.click(playButton()));
    expect(screen.getByRole("alert").textContent).toBe("That could not be played.");
    await act(async () => fireEvent.click(playButton()));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(load).toHaveBeenCalledTimes(3);
  });

  it("says so when the computer refuses to play, and does not report started", async () => {
    media.refusePlay = true;
    const started = vi.fn();
    render(
      <AudioPlayer load={() => Promise.resolve(bytes())} knownLength={30} label="x" onStarted={started} />,
    );
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Play x" })));
    expect(screen.getByRole("alert").textContent).toBe("This computer could not play that audio.");
    expect(started).not.toHaveBeenCalled();
  });

  it("keeps the known length when the audio reports an infinite duration, and seeks within it", async () => {
    media.duration = Infinity;
    render(<AudioPlayer load={() => Promise.resolve(bytes())} knownLength={40} label="x" />);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Play x" })));
    await act(async () => media.made[0].dispatchEvent(new Event("durationchange")));
    const slider = screen.getByRole("slider");
    expect(slider.getAttribute("aria-valuemax")).toBe("40");
    fireEvent.keyDown(slider, { key: "End" });
    expect(media.made[0].currentTime).toBe(40);
    expect(screen.getByText("0:40 / 0:40")).toBeTruthy();
    fireEvent.keyDown(slider, { key: "ArrowLeft" });
    expect(slider.getAttribute("aria-valuenow")).toBe("35");
  });

  it("steps the speed 1 → 1.5 → 2 → 1 and applies it to loaded audio", async () => {
    render(<AudioPlayer load={() => Promise.resolve(bytes())} knownLength={40} label="x" />);
    const speed = () => screen.getByRole("button", { name: /^Playback speed/ });
    fireEvent.click(speed());
    expect(speed().getAttribute("aria-label")).toBe("Playback speed 1.5×");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Play x" })));
    expect(media.made[0].playbackRate).toBe(1.5);
    fireEvent.click(speed());
    expect(media.made[0].playbackRate).toBe(2);
    fireEvent.click(speed());
    expect(speed().textContent).toBe("1×");
  });

  it("releases the bytes when it goes away, and drops bytes that arrive after", async () => {
    const { unmount } = render(
      <AudioPlayer load={() => Promise.resolve(bytes())} knownLength={40} label="x" />,
    );
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Play x" })));
    unmount();
    expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:fake");
    expect(media.made[0].paused).toBe(true);

    const late = deferred<Blob>();
    const second = render(<AudioPlayer load={() => late.promise} knownLength={40} label="y" />);
    fireEvent.click(screen.getByRole("button", { name: "Play y" }));
    second.unmount();
    vi.mocked(URL.createObjectURL).mockClear();
    await act(async () => late.resolve(bytes()));
    expect(URL.createObjectURL).not.toHaveBeenCalled();
  });
});
