import { afterEach, describe, expect, it, vi } from "vitest";
import { downloadCsv } from "./list/csv";
import { downloadName, fileSafe, NAME_CAP, saveBlob } from "./files";

describe("fileSafe", () => {
  it.each([
    ["keeps letters, digits, underscore, hyphen", "Call_with-Ana 2", "Call_with-Ana-2"],
    ["drops other characters", "Ana: (555) 010-0199!", "Ana-555-010-0199"],
    ["turns runs of blanks into one hyphen", "  a   b  ", "a-b"],
    ["keeps letters of any script", "Llamada de José", "Llamada-de-José"],
    ["gives call when nothing is left", "?!/", "call"],
    ["gives call for none", null, "call"],
    ["cuts to 60", "x".repeat(80), "x".repeat(60)],
    ["keeps paths out", "../../etc/passwd", "etcpasswd"],
  ])("%s", (_why, title, out) => expect(fileSafe(title)).toBe(out));
});

describe("downloadName", () => {
  it.each([
    ["a plain name with its extension", "voicemail.mp3", "audio/mpeg", "voicemail.mp3"],
    ["adds the media type's extension", "voicemail", "audio/mpeg", "voicemail.mp3"],
    ["replaces another known extension", "call.wav", "audio/mpeg", "call.mp3"],
    ["keeps an agreeing alias, lower-cased", "scan.JPEG", "image/jpeg", "scan.jpeg"],
    ["reads a type with parameters", "export", "text/csv;charset=utf-8", "export.csv"],
    [
      "appends after a dot that is not an extension",
      "From Ana Jr. Smith",
      "audio/wav",
      "From Ana Jr. Smith.wav",
    ],
    ["pdf", "fax 12", "application/pdf", "fax 12.pdf"],
    ["png", "page", "image/png", "page.png"],
    ["gif", "a.png", "image/gif", "a.gif"],
    ["webp", "x", "image/webp", "x.webp"],
    ["replaces path separators", "../../evil/name", "application/pdf", "_.._evil_name.pdf"],
    ["replaces Windows-refused characters", 'a<b>c:d"e|f?g*h', "text/plain", "a_b_c_d_e_f_g_h.txt"],
    ["replaces control characters", "a\u0000b\nc", "text/plain", "a_b_c.txt"],
    ["replaces a bidirectional override", "invoice\u202Efdp.exe", null, "invoice_fdp.exe"],
    ["trims leading and trailing dots and blanks", " ..hidden name.. ", "text/plain", "hidden name.txt"],
    ["guards a reserved device name", "CON", "text/plain", "_CON.txt"],
    ["guards a reserved name with an extension", "nul.txt", "text/plain", "_nul.txt"],
    ["guards a reserved name in any case", "Com1.tar.gz", null, "_Com1.tar.gz"],
    ["leaves a longer word alone", "console", "text/plain", "console.txt"],
    ["lpt9", "lpt9", "audio/mpeg", "_lpt9.mp3"],
    ["falls back when nothing is left", "...", "application/pdf", "download.pdf"],
    ["falls back for none", null, null, "download"],
    ["keeps an unknown type's name as it is", "notes.md", "application/x-unknown", "notes.md"],
  ])("%s", (_why, name, type, out) => expect(downloadName(name, type)).toBe(out));

  it("caps the length and keeps the extension", () => {
    const out = downloadName("é".repeat(300), "audio/mpeg");
    expect(Array.from(out)).toHaveLength(NAME_CAP);
    expect(out.endsWith(".mp3")).toBe(true);
  });

  it("never splits a character made of two code units", () => {
    const out = downloadName("😀".repeat(200), "text/plain");
    expect(out).toBe("😀".repeat(NAME_CAP - 4) + ".txt");
  });
});

describe("saveBlob and downloadCsv", () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  function capture() {
    vi.useFakeTimers();
    const blobs: Blob[] = [];
    const names: string[] = [];
    URL.createObjectURL = vi.fn((b: Blob) => {
      blobs.push(b);
      return "blob:test";
    }) as typeof URL.createObjectURL;
    URL.revokeObjectURL = vi.fn();
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      names.push(this.download);
    });
    return { blobs, names };
  }

  it("downloads under a safe name, leaves nothing in the page, and releases the link after 1 s", () => {
    const { names } = capture();
    saveBlob(new Blob(["x"], { type: "audio/mpeg" }), "Voicemail: Ana/Bo");
    expect(names).toEqual(["Voicemail_ Ana_Bo.mp3"]);
    expect(document.querySelector("a[download]")).toBeNull();
    vi.advanceTimersByTime(999);
    expect(URL.revokeObjectURL).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:test");
  });

  it("exports CSV as UTF-8 with a byte-order mark, adding .csv only when missing", async () => {
    const { blobs, names } = capture();
    downloadCsv("calls", ["Name"], [["=1+1"]]);
    downloadCsv("people.CSV", ["Name"], []);
    expect(names).toEqual(["calls.csv", "people.csv"]);
    expect(blobs[0].type).toBe("text/csv;charset=utf-8");
    vi.useRealTimers();
    const bytes = await new Promise<Uint8Array>((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve(new Uint8Array(reader.result as ArrayBuffer));
      reader.readAsArrayBuffer(blobs[0]);
    });
    expect([...bytes.slice(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    expect(new TextDecoder().decode(bytes.slice(3))).toBe("Name\r\n'=1+1");
  });
});
