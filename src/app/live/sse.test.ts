import { describe, expect, it } from "vitest";
import { parseSse, sseReader, type SseEvent } from "./sse";

describe("parseSse", () => {
  it.each<[string, string, SseEvent[], string]>([
    ["a named event", "event: calls\ndata: {}\n\n", [{ event: "calls", data: "{}" }], ""],
    ["a heartbeat comment alone is no event", ": heartbeat\n\n", [], ""],
    [
      "two data lines and no name make a message",
      "data: a\ndata: b\n\n",
      [{ event: "message", data: "a\nb" }],
      "",
    ],
    ["CR LF line ends", "event: faxes\r\ndata: x\r\n\r\n", [{ event: "faxes", data: "x" }], ""],
    ["CR-only line ends", "event: faxes\rdata: x\r\r", [{ event: "faxes", data: "x" }], ""],
    [
      "the unfinished part is the remainder",
      "event: a\n\nevent: b\ndata",
      [{ event: "a", data: "" }],
      "event: b\ndata",
    ],
    ["retry alone is no event", "retry: 3000\n\n", [], ""],
    ["id and retry are ignored", "id: 7\nretry: 1\nevent: jobs\n\n", [{ event: "jobs", data: "" }], ""],
    [
      "one blank after the colon is removed, not two",
      "event:calls\ndata:  x\n\n",
      [{ event: "calls", data: " x" }],
      "",
    ],
    [
      "a line without a colon is a field with no value",
      "data\nevent: calls\n\n",
      [{ event: "calls", data: "" }],
      "",
    ],
    ["a value may hold colons", "data: a:b\n\n", [{ event: "message", data: "a:b" }], ""],
    ["an empty event name is no name", "event:\n\n", [], ""],
    [
      "several events in one chunk, in order",
      "event: messages\n\n: hb\n\nevent: calls\n\n",
      [
        { event: "messages", data: "" },
        { event: "calls", data: "" },
      ],
      "",
    ],
    ["nothing complete yet", "event: calls\n", [], "event: calls\n"],
  ])("%s", (_name, text, events, rest) => {
    expect(parseSse(text)).toEqual({ events, rest });
  });
});

describe("sseReader", () => {
  const enc = new TextEncoder();
  const kinds = (events: SseEvent[]) => events.map((e) => e.event);

  it("an event split across three chunks is one event", () => {
    const r = sseReader();
    expect(r.push("event: cal")).toEqual([]);
    expect(r.push("ls\ndata: {}\n")).toEqual([]);
    expect(r.push("\n")).toEqual([{ event: "calls", data: "{}" }]);
  });

  it("completes a UTF-8 character split across chunks", () => {
    const bytes = enc.encode("event: messages\ndata: café ✓\n\n");
    const cut = bytes.indexOf(0xc3) + 1; // inside "é"
    const r = sseReader();
    expect(r.push(bytes.slice(0, cut))).toEqual([]);
    expect(r.push(bytes.slice(cut))).toEqual([{ event: "messages", data: "café ✓" }]);
  });

  it.each([
    [
      "a CR ending one chunk and its LF starting the next are one line end",
      ["event: calls\r", "\ndata: x\r\n\r\n"],
      ["calls"],
    ],
    [
      "a CR then a lone LF chunk then an LF: one line end, then a blank line",
      ["event: calls\r", "\n", "\n"],
      ["calls"],
    ],
    [
      "two CRs across chunks are still a blank line",
      ["event: calls\r", "\revent: faxes\n\n"],
      ["calls", "faxes"],
    ],
    ["a CR then a blank chunk keeps the pairing", ["event: calls\r", "", "\n\n"], ["calls"]],
  ])("%s", (_name, chunks, expected) => {
    const r = sseReader();
    expect(chunks.flatMap((c) => kinds(r.push(c)))).toEqual(expected);
  });

  it("throws away 70 000 characters without a blank line and reads on", () => {
    const r = sseReader();
    expect(r.push("data: " + "x".repeat(70_000))).toEqual([]);
    // What follows the discarded part ends in a block of its own, then the stream is whole again.
    expect(kinds(r.push("tail\n\nevent: messages\n\n"))).toEqual(["messages"]);
  });

  it("keeps a long remainder that is still under the limit", () => {
    const r = sseReader(100);
    r.push("data: " + "y".repeat(90));
    expect(r.push("\n\n")).toEqual([{ event: "message", data: "y".repeat(90) }]);
  });
});
