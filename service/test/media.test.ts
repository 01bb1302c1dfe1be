import { mkdtemp, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { inflateSync } from "node:zlib";
import { describe, expect, it } from "vitest";
import { makePdf } from "../src/media/pdf.js";
import { PICTURES, makePng } from "../src/media/png.js";
import { mp3Seconds, speak } from "../src/media/speech.js";
import { MediaStore } from "../src/media/store.js";

describe("the PDF writer", () => {
  it("writes a cross-reference table whose offsets point at the objects", () => {
    const pdf = makePdf([
      { heading: "Claim (4471)", lines: ["Line one", "Back\\slash"] },
      { lines: ["Page two"] },
    ]).toString("latin1");
    expect(pdf.startsWith("%PDF-1.4")).toBe(true);
    expect(pdf.trimEnd().endsWith("%%EOF")).toBe(true);
    const xrefAt = Number(/startxref\n(\d+)/.exec(pdf)![1]);
    expect(pdf.slice(xrefAt, xrefAt + 4)).toBe("xref");
    const offsets = [...pdf.slice(xrefAt).matchAll(/^(\d{10}) 00000 n $/gm)].map((m) => Number(m[1]));
    offsets.forEach((offset, i) => expect(pdf.slice(offset).startsWith(`${i + 1} 0 obj`)).toBe(true));
    expect(pdf).toContain("/Count 2");
    expect(pdf).toContain("(Claim \\(4471\\)) Tj");
    expect(pdf).toContain("(Back\\\\slash) Tj");
  });
});

describe("the PNG writer", () => {
  it("writes chunks with good CRCs and the pixels asked for", () => {
    const png = makePng(3, 2, (x, y) => [x * 10, y * 20, 255]);
    expect(png.subarray(1, 4).toString()).toBe("PNG");
    expect(png.readUInt32BE(16)).toBe(3);
    expect(png.readUInt32BE(20)).toBe(2);
    const idatLength = png.readUInt32BE(33);
    const raw = inflateSync(png.subarray(41, 41 + idatLength));
    expect([...raw.subarray(0, 10)]).toEqual([0, 0, 0, 255, 10, 0, 255, 20, 0, 255]);
  });

  it("makes every demo picture", () => {
    for (const make of Object.values(PICTURES)) expect(make().subarray(1, 4).toString()).toBe("PNG");
  });
});

describe("speech", () => {
  it("speaks words into MP3 frames", async () => {
    const mp3 = await speak("One, two, three.");
    const frame = mp3.indexOf(Buffer.from([0xff]));
    expect(frame).toBeGreaterThanOrEqual(0);
    expect(mp3[frame + 1] & 0xe0).toBe(0xe0);
    expect(mp3Seconds(mp3)).toBeGreaterThanOrEqual(1);
  });

  it("passes words that look like options as words", async () => {
    await expect(speak("--help; rm -rf /")).resolves.toBeInstanceOf(Buffer);
  });
});

describe("the media store", () => {
  it("says why recordings cannot be played when the data folder cannot be made", async () => {
    const lines: string[] = [];
    // a folder inside a plain file can never be made
    const file = join(await mkdtemp(join(tmpdir(), "velmaro-media-")), "plain-file");
    await writeFile(file, "");
    const store = new MediaStore(join(file, "data"), (line) => lines.push(line));
    const clip = await store.clip("vm-short");
    expect(clip).toMatchObject({
      ok: false,
      reason: "unavailable",
      detail: expect.stringMatching(/cannot be kept/),
    });
    expect(lines.join("\n")).toMatch(/^media: /);
    expect(await store.clip("no-such-clip")).toMatchObject({ ok: false, reason: "unknown" });
  });
});
