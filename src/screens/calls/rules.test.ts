import { beforeEach, describe, expect, it } from "vitest";
import type { CallClassification } from "../../api/calls";
import { callRow, classification } from "./fixtures";
import { longWhen, when } from "../../ui/format";
import { resetUnsavedPrefs } from "../../ui/prefs";
import {
  CALLS_CAP,
  answeredWords,
  callLook,
  callSearch,
  callWho,
  CSV_COLUMNS,
  emptyText,
  filtersFor,
  heldCalls,
  plainCalls,
  rowLongWhen,
  rowWhen,
  readSummaryLang,
  rowOutcome,
  saveSummaryLang,
  toItem,
} from "./rules";

const cls = classification;
const call = callRow;

describe("callLook", () => {
  it.each([
    [
      "a message left wins over unanswered",
      { voicemail: "message_left", human_answer: "unanswered" },
      "i-voicemail",
      "warn",
    ],
    [
      "unanswered is red whatever the arrow",
      { human_answer: "unanswered", arrow: "internal" },
      "i-missed",
      "err",
    ],
    ["incoming answered is green", { arrow: "in", human_answer: "answered" }, "i-in", "ok"],
    ["incoming otherwise is grey", { arrow: "in", human_answer: "ai" }, "i-in", "neutral"],
    ["forwarded", { arrow: "forwarded", human_answer: "x" }, "i-forward", "neutral"],
    ["internal is sky", { arrow: "internal", human_answer: "answered" }, "i-people", "info"],
    ["any other arrow", { arrow: "out", human_answer: "answered" }, "i-phone", "neutral"],
  ])("%s", (_why, over, icon, tone) => {
    expect(callLook(cls(over as Partial<CallClassification>))).toEqual({ icon, tone });
  });
});

describe("callWho", () => {
  it.each([
    ["received: the caller's number alone", call(), "Dana Reyes", "(239) 555-0142", true],
    [
      "placed: both numbers",
      call({ classification: cls({ received: false }) }),
      "Dana Reyes",
      "(239) 555-0142 → (239) 555-0100",
      true,
    ],
    [
      "placed with no far number: the caller's alone",
      call({ to_number: null, classification: cls({ received: false }) }),
      "Dana Reyes",
      "(239) 555-0142",
      true,
    ],
    [
      "a name made of digits and dashes is a number",
      call({ from_name: "239-555-0142" }),
      "(239) 555-0142",
      "(239) 555-0142",
      false,
    ],
    ["a blank name", call({ from_name: "   " }), "(239) 555-0142", "(239) 555-0142", false],
    ["a name is trimmed", call({ from_name: "  Dana  " }), "Dana", "(239) 555-0142", true],
    ["an extension stays as it is", call({ from_name: null, from_number: "204" }), "204", "204", false],
  ])("%s", (_why, row, name, numbers, named) => {
    expect(callWho(row)).toEqual({ name, numbers, named });
  });
});

describe("answeredWords", () => {
  it.each([
    [
      "who answered, with the device",
      call({ answered_by: { who: "Sam", device: "Front desk" }, ai: { name: "Ava", state: "answered" } }),
      { who: "Sam", detail: "Front desk", muted: false },
    ],
    [
      "an older record names the person",
      call({ person: "Lee", classification: cls({ evidence: "legacy_unclassified" }) }),
      { who: "Lee", detail: "Older record", muted: false },
    ],
    [
      "an older record without a person says nothing",
      call({ classification: cls({ evidence: "legacy_unclassified" }) }),
      null,
    ],
    [
      "the AI that took the call",
      call({ ai: { name: "Ava", state: "answered" } }),
      { who: "Ava", detail: "AI receptionist", muted: false },
    ],
    [
      "an AI that only passed the call on, then where it went",
      call({ ai: { name: "Ava", state: "sent" }, reached: "Voicemail" }),
      { who: "No person", detail: "Sent to Ava", muted: true },
    ],
    [
      "reached without an AI",
      call({ reached: "Voicemail" }),
      { who: "No person", detail: "Sent to Voicemail", muted: true },
    ],
    ["nothing known", call({ ai: { name: "Ava", state: "sent" } }), null],
  ])("%s", (_why, row, out) => {
    expect(answeredWords(row)).toEqual(out);
  });
});

describe("rowOutcome", () => {
  it.each([
    [
      "the row's own outcome replaces the classification's",
      call({ outcome: { label: "AI handled", tone: "ai" } }),
      "AI handled",
      "ai",
    ],
    [
      "the classification's outcome",
      call({ classification: cls({ outcome_label: "Missed", outcome_tone: "err" }) }),
      "Missed",
      "err",
    ],
    ["info is sky", call({ outcome: { label: "Sent on", tone: "info" } }), "Sent on", "info"],
    ["an unknown tone is neutral", call({ outcome: { label: "Odd", tone: "purple" } }), "Odd", "neutral"],
  ])("%s", (_why, row, label, tone) => {
    expect(rowOutcome(row)).toEqual({ label, tone });
  });
});

describe("filtersFor", () => {
  it("offers nothing in own scope", () => {
    expect(filtersFor("own", true)).toEqual([]);
  });
  it("offers Flagged only to those who may flag", () => {
    expect(filtersFor("business", false).map((f) => f.label)).toEqual([
      "Any outcome",
      "Unanswered",
      "Left a message",
      "Recorded",
    ]);
    expect(filtersFor("business", true).map((f) => f.key)).toContain("flagged");
  });
});

describe("emptyText", () => {
  it.each([
    ["business, any outcome", "business", "all", "Calls on this account appear here."],
    ["own scope", "own", "all", "Calls to and from your extension appear here."],
    ["a filter", "business", "recorded", "No calls match this filter."],
  ] as const)("%s", (_why, scope, show, out) => {
    expect(emptyText(scope, show)).toBe(out);
  });
});

describe("summary language", () => {
  beforeEach(() => {
    localStorage.clear();
    resetUnsavedPrefs();
  });
  it("reads English until something known is stored", () => {
    expect(readSummaryLang()).toBe("en");
    localStorage.setItem("kd-desk-summary-lang", "klingon");
    expect(readSummaryLang()).toBe("en");
  });
  it.each([
    ["a known code is stored", "ht", "ht"],
    ["an unknown code is stored as English", "de", "en"],
  ])("%s", (_why, code, stored) => {
    expect(saveSummaryLang(code)).toBe(stored);
    expect(readSummaryLang()).toBe(stored);
  });
});

describe("plainCalls", () => {
  it("rewords the service's labels once and leaves everything else", () => {
    const res = plainCalls({
      calls: [
        call({
          classification: cls({ direction_label: "Direction not verified", outcome_label: "Not determined" }),
        }),
      ],
      scope: "business",
      can_flag: true,
      can_summarise: true,
      can_call: true,
      can_download_recordings: true,
    });
    expect(res.calls[0].classification).toMatchObject({
      direction_label: "Direction unknown",
      outcome_label: "Outcome unknown",
      arrow: "in",
    });
  });
});

describe("heldCalls", () => {
  const answer = (n: number) => ({
    calls: Array.from({ length: n }, (_, i) =>
      call({
        id: `c${i}`,
        // Sent oldest first, so holding the first 200 as sent would keep the wrong ones.
        started_at: new Date(Date.UTC(2026, 0, 1) + i * 60_000).toISOString(),
        classification: cls({ outcome_label: "Not determined" }),
      }),
    ),
    scope: "business",
    can_flag: true,
    can_summarise: true,
    can_call: true,
    can_download_recordings: true,
  });

  it.each([
    ["fewer than the cap stay as they are", 3, 3],
    ["exactly the cap stays", CALLS_CAP, CALLS_CAP],
    ["more than the cap keeps only the cap", 358, CALLS_CAP],
  ])("%s", (_why, sent, held) => {
    const res = heldCalls(answer(sent));
    expect(res.calls).toHaveLength(held);
    expect(res.calls[0].classification.outcome_label).toBe("Outcome unknown");
  });

  it("keeps the newest when there are more than the cap", () => {
    const res = heldCalls(answer(CALLS_CAP + 5));
    const ids = new Set(res.calls.map((c) => c.id));
    expect(ids.has(`c${CALLS_CAP + 4}`)).toBe(true);
    expect(ids.has("c0")).toBe(false);
  });
});

describe("search and export", () => {
  it("searches the answering person, the summary and the numbers text", () => {
    const item = toItem(call({ answered_by: { who: "Sam Ortiz" }, summary: "Asked about a refund" }));
    const text = callSearch(item).join(" ");
    expect(text).toContain("Sam Ortiz");
    expect(text).toContain("Asked about a refund");
    expect(text).toContain("(239) 555-0142");
  });
  it("exports the raw time, the seconds and yes/no for recorded", () => {
    const item = toItem(
      call({
        recorded: true,
        answered_by: { who: "Sam", device: "Desk 2" },
        sentiment: { label: "Calm", tone: "ok" },
      }),
    );
    const row = Object.fromEntries(CSV_COLUMNS.map((c) => [c.label, c.value(item)]));
    expect(row).toEqual({
      Time: "2025-03-01T15:04:00Z",
      Caller: "Dana Reyes",
      Numbers: "(239) 555-0142",
      "Answered by": "Sam",
      "Answered on": "Desk 2",
      Direction: "Incoming",
      "Duration (s)": 75,
      Result: "Answered",
      Sentiment: "Calm",
      Recorded: "yes",
      Summary: null,
    });
  });
});

describe("rowWhen and rowLongWhen", () => {
  const at = new Date(2025, 2, 3, 23, 50).toISOString();
  it("word a start time as when and longWhen do", () => {
    const now = new Date(2025, 2, 3, 23, 55).getTime();
    expect(rowWhen(at, now)).toBe(when(at, now));
    expect(rowLongWhen(at)).toBe(longWhen(at));
  });
  it("word it again on a new day", () => {
    const today = new Date(2025, 2, 3, 23, 55).getTime();
    const tomorrow = new Date(2025, 2, 4, 0, 5).getTime();
    expect(rowWhen(at, today)).toBe(when(at, today));
    expect(rowWhen(at, tomorrow)).toBe("Yesterday");
  });
});
