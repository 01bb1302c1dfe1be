import { describe, expect, it } from "vitest";
import { barHeights, barPlayed, BAR_FLOOR, mmss, nextSpeed, playableLength, seekForKey } from "./rules";

describe("mmss", () => {
  it.each([
    ["zero", 0, "0:00"],
    ["negative", -3, "0:00"],
    ["not a number", NaN, "0:00"],
    ["infinite", Infinity, "0:00"],
    ["missing", null, "0:00"],
    ["under a second rounds down", 0.9, "0:00"],
    ["seconds padded", 5.99, "0:05"],
    ["minutes unpadded", 245, "4:05"],
    ["an hour stays in minutes", 3725, "62:05"],
  ])("%s", (_why, input, out) => {
    expect(mmss(input as number | null)).toBe(out);
  });
});

describe("playableLength", () => {
  it.each([
    ["the audio's own duration wins", 12.5, 30, 12.5],
    ["an infinite duration (unreadable WAV header) falls back to the known length", Infinity, 30, 30],
    ["NaN before metadata falls back", NaN, 30, 30],
    ["zero falls back", 0, 30, 30],
    ["nothing known gives 0", NaN, null, 0],
    ["a known length of 0 is not a length", Infinity, 0, 0],
  ])("%s", (_why, audio, known, out) => {
    expect(playableLength(audio, known)).toBe(out);
  });
});

describe("speed", () => {
  it("steps 1 → 1.5 → 2 → 1", () => {
    expect(nextSpeed(1)).toBe(1.5);
    expect(nextSpeed(nextSpeed(1))).toBe(2);
    expect(nextSpeed(nextSpeed(nextSpeed(1)))).toBe(1);
  });
});

describe("seekForKey", () => {
  it.each([
    ["right moves on 5 s", "ArrowRight", 10, 60, 15],
    ["right stops at the end", "ArrowRight", 58, 60, 60],
    ["left moves back 5 s", "ArrowLeft", 10, 60, 5],
    ["left stops at 0", "ArrowLeft", 2, 60, 0],
    ["Home goes to 0", "Home", 30, 60, 0],
    ["End goes to the length", "End", 3, 60, 60],
    ["nothing while the length is 0", "ArrowRight", 0, 0, null],
    ["other keys are not seeks", "Enter", 3, 60, null],
  ])("%s", (_why, key, pos, len, out) => {
    expect(seekForKey(key, pos, len)).toBe(out);
  });
});

describe("barPlayed", () => {
  it("counts a bar as played while its start is before the position", () => {
    expect([0, 1, 2, 3].map((i) => barPlayed(i, 4, 5, 10))).toEqual([true, true, false, false]);
  });
  it("plays nothing while the length is 0", () => {
    expect(barPlayed(0, 4, 5, 0)).toBe(false);
  });
});

describe("barHeights", () => {
  it("scales each window's peak between the floor and the top", () => {
    const samples = [0.1, -0.5, 0.25, 0, -1, 0.2, 0, 0];
    expect(barHeights(samples, 4)).toEqual([
      BAR_FLOOR + 0.5 * 82,
      BAR_FLOOR + 0.25 * 82,
      BAR_FLOOR + 82,
      BAR_FLOOR,
    ]);
  });
  it("gives no shape for a silent recording", () => {
    expect(barHeights(new Float32Array(1000), 46)).toBeNull();
  });
  it("gives no shape for no samples at all", () => {
    expect(barHeights([], 46)).toBeNull();
  });
  it("takes one sample per bar when there are fewer samples than bars; the rest stay at the floor", () => {
    const heights = barHeights([1, 0.5], 4)!;
    expect(heights).toHaveLength(4);
    expect(heights).toEqual([100, BAR_FLOOR + 41, BAR_FLOOR, BAR_FLOOR]);
  });
});
