import { describe, expect, it } from "vitest";
import { message } from "./fixtures";
import {
  applyFilter,
  callerLabel,
  deleteQuestion,
  emptyText,
  isNamedMessage,
  mailboxLabel,
  markHeardLocally,
  removeDeleted,
  secondLine,
  selectedNoun,
  transcriptNote,
} from "./rules";

describe("callerLabel", () => {
  it.each([
    ["a name, trimmed", message({ caller_name: "  Dana  " }), "Dana", true],
    [
      "a name that is a number gives way to the number",
      message({ caller_name: "2395550142", caller_number: "+12395550100" }),
      "(239) 555-0100",
      false,
    ],
    [
      "a number written as the name with no number: the name formatted",
      message({ caller_name: "+12395550142", caller_number: null }),
      "(239) 555-0142",
      false,
    ],
    ["a blank name", message({ caller_name: " ", caller_number: "204" }), "204", false],
    ["nothing at all", message({ caller_name: null, caller_number: "" }), "Unknown caller", false],
  ])("%s", (_why, row, label, named) => {
    expect(callerLabel(row)).toBe(label);
    expect(isNamedMessage(row)).toBe(named);
  });
});

describe("mailboxLabel", () => {
  it("names the person, else the mailbox", () => {
    expect(mailboxLabel(message())).toBe("Sam Ortiz");
    expect(mailboxLabel(message({ for_person: null, mailbox: "210" }))).toBe("Mailbox 210");
  });
});

describe("transcriptNote", () => {
  it.each([
    [
      "the transcript, trimmed",
      message({ transcript: "  Call me back  ", transcript_status: "off" }),
      "Call me back",
      true,
    ],
    [
      "nothing could be made out",
      message({ transcript_status: "empty" }),
      "No words could be made out in this message.",
      false,
    ],
    [
      "failed",
      message({ transcript_status: "failed" }),
      "The transcript could not be made for this message.",
      false,
    ],
    [
      "transcription was off",
      message({ transcript_status: "off", has_audio: false }),
      "Not transcribed: transcription was not running when this message arrived.",
      false,
    ],
    [
      "no audio",
      message({ has_audio: false }),
      "Not transcribed: there is no recording to transcribe.",
      false,
    ],
    [
      "anything else",
      message({ transcript_status: "pending" }),
      "Not transcribed. This message arrived before transcription was turned on for its box, so it has none.",
      false,
    ],
  ])("%s", (_why, row, text, isTranscript) => {
    expect(transcriptNote(row)).toEqual({ text, isTranscript });
  });
});

describe("markHeardLocally and removeDeleted", () => {
  const list = { rows: [message({ id: "a" }), message({ id: "b", heard: true })], unheard: 1 };
  it.each([
    ["heard lowers the count", "a", true, 0, true],
    ["new raises it", "b", false, 2, false],
    ["a mark already in place changes nothing", "b", true, 1, true],
    ["an id not in the list changes nothing", "zz", true, 1, undefined],
  ])("%s", (_why, id, heard, unheard, rowHeard) => {
    const next = markHeardLocally(list, id, heard);
    expect(next.unheard).toBe(unheard);
    expect(next.rows.find((r) => r.id === id)?.heard).toBe(rowHeard);
  });
  it("never counts below 0", () => {
    expect(markHeardLocally({ rows: [message({ id: "a" })], unheard: 0 }, "a", true).unheard).toBe(0);
  });
  it("lowers the count only for deleted messages that were new", () => {
    const next = removeDeleted(list, new Set(["a", "b"]));
    expect(next).toEqual({ rows: [], unheard: 0 });
    expect(removeDeleted(list, new Set(["b"])).unheard).toBe(1);
  });
});

describe("words", () => {
  it.each([
    [2, 1, "Delete 2 messages for good? 1 you can't delete will stay."],
    [1, 0, "Delete 1 message for good?"],
  ])("deleteQuestion(%i, %i)", (k, m, out) => {
    expect(deleteQuestion(k, m)).toBe(out);
  });
  it("counts the selection", () => {
    expect(`1 ${selectedNoun(1)}`).toBe("1 message selected");
    expect(`3 ${selectedNoun(3)}`).toBe("3 messages selected");
  });
  it.each([
    ["the transcript first", message({ transcript: "Hi there" }), true, "Hi there"],
    ["whose mailbox, in business scope", message(), true, "For Sam Ortiz"],
    ["own scope with audio", message(), false, "Voicemail"],
    ["own scope, audio not yet here", message({ has_audio: false }), false, "Audio on its way"],
  ])("secondLine: %s", (_why, row, business, out) => {
    expect(secondLine(row, business)).toBe(out);
  });
  it.each([
    ["new", "new", true, "No new messages."],
    ["business", "all", true, "Messages left in any mailbox appear here."],
    ["own", "all", false, "Messages left for you appear here."],
  ] as const)("emptyText: %s", (_why, filter, business, out) => {
    expect(emptyText(filter, business)).toBe(out);
  });
});

describe("applyFilter", () => {
  it("keeps only new messages under New", () => {
    const rows = [message({ id: "a" }), message({ id: "b", heard: true })];
    expect(applyFilter(rows, "new").map((r) => r.id)).toEqual(["a"]);
    expect(applyFilter(rows, "all")).toHaveLength(2);
  });
});
