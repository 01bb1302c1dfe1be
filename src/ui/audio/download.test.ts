import { describe, expect, it } from "vitest";
import { fileSafe } from "../files";
import { audioExtension, localDate, recordingFileName } from "./download";

describe("audioExtension", () => {
  it.each([
    ["audio/mpeg", "mp3"],
    ["audio/MPEG; charset=binary", "mp3"],
    ["audio/wav", "wav"],
    ["", "wav"],
  ])("%s → %s", (type, ext) => {
    expect(audioExtension(type)).toBe(ext);
  });
});

describe("localDate", () => {
  it("is the local calendar date, not the first ten characters of the UTC text", () => {
    // Built from local parts, so the expectation holds in every time zone the tests run in.
    const evening = new Date(2025, 2, 1, 21, 30);
    expect(localDate(evening.toISOString())).toBe("2025-03-01");
    const early = new Date(2025, 2, 2, 0, 15);
    expect(localDate(early.toISOString())).toBe("2025-03-02");
  });
  it("is empty when the time cannot be read", () => {
    expect(localDate("soon")).toBe("");
    expect(localDate(null)).toBe("");
  });
});

describe("recordingFileName", () => {
  const at = new Date(2025, 2, 1, 10, 0).toISOString();
  it.each([
    ["a call", [fileSafe("Dana Reyes")], "audio/mpeg", "Dana-Reyes-2025-03-01.mp3"],
    ["a title of only symbols", [fileSafe("☎️ ***")], "audio/mpeg", "call-2025-03-01.mp3"],
    [
      "a voicemail in WAV",
      ["voicemail", fileSafe("(239) 555-0142")],
      "audio/wav",
      "voicemail-239-555-0142-2025-03-01.wav",
    ],
    [
      "a media type the rule knows better than the guess",
      [fileSafe("Ogg call")],
      "audio/ogg",
      "Ogg-call-2025-03-01.ogg",
    ],
  ])("%s", (_why, parts, type, out) => {
    expect(recordingFileName(parts, at, type)).toBe(out);
  });
  it("leaves the date out when it is unknown", () => {
    expect(recordingFileName(["Dana"], null, "audio/mpeg")).toBe("Dana.mp3");
  });
});
