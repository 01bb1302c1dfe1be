import { describe, expect, it } from "vitest";
import {
  bookLookupWanted,
  detailFacts,
  farEnd,
  foundInBook,
  noteCounter,
  offerAddContact,
  recordingView,
  routeView,
  sentimentBar,
  summaryView,
  writeupPending,
} from "./detail-rules";
import { callDetail, classification } from "./fixtures";

const grants =
  (...held: string[]) =>
  (g: string) =>
    held.includes(g);

describe("farEnd", () => {
  it.each([
    [
      "a received call takes the caller's name",
      callDetail({ counterparty: { number: "+12395550142", name: "Other" } }),
      "Dana Reyes",
      true,
    ],
    [
      "a placed call takes the far end's name",
      callDetail({
        classification: classification({ received: false }),
        counterparty: { number: "+12395550142", name: "Acme" },
      }),
      "Acme",
      true,
    ],
    [
      "a name that is a number leaves the call unnamed, titled by the formatted number",
      callDetail({ from_name: "+1 239 555 0142" }),
      "(239) 555-0142",
      false,
    ],
    [
      "no name at all",
      callDetail({ from_name: null, counterparty: { number: "+12395550142", name: null } }),
      "(239) 555-0142",
      false,
    ],
  ])("%s", (_why, d, title, named) => {
    expect(farEnd(d)).toMatchObject({ title, named, number: "+12395550142" });
  });
});

describe("the book", () => {
  it.each([
    ["a full number, with contacts.view", "+12395550142", grants("contacts.view"), true],
    ["a full number, with contacts.edit", "(239) 555-0142", grants("contacts.edit"), true],
    ["no contacts grant", "+12395550142", grants("calls.view"), false],
    ["an extension is never looked up", "204", grants("contacts.view"), false],
  ])("lookup: %s", (_why, number, can, out) => {
    expect(bookLookupWanted(number, can)).toBe(out);
  });
  it("compares the last ten digits", () => {
    expect(foundInBook([{ digits: "12395550142" }], "(239) 555-0142")).toBe(true);
    expect(foundInBook([{ digits: "2395550143" }], "+12395550142")).toBe(false);
  });
  it.each([
    ["known not in the book", false, "+12395550142", true],
    ["in the book", true, "+12395550142", false],
    ["not known yet", null, "+12395550142", false],
    ["an extension", false, "204", false],
  ])("Add contact: %s", (_why, inBook, number, out) => {
    expect(offerAddContact(inBook, number, grants("contacts.edit"))).toBe(out);
  });
});

describe("summaryView", () => {
  it.each([
    [
      "a summary",
      callDetail({ ai_summary: { text: "Booked", action_items: ["Call back"] } }),
      { kind: "summary", text: "Booked", items: ["Call back"] },
    ],
    ["queued", callDetail({ writeup_status: "queued" }), { kind: "writing" }],
    [
      "working, even without the grant",
      callDetail({ writeup_status: "working", can_summarise: false }),
      { kind: "writing" },
    ],
    [
      "failed",
      callDetail({ writeup_status: "failed" }),
      { kind: "ask", line: "The last write-up did not finish.", canAsk: true },
    ],
    ["recorded, may ask", callDetail(), { kind: "ask", line: "Not written up yet.", canAsk: true }],
    ["no recording", callDetail({ recording: null }), null],
    ["may not ask", callDetail({ can_summarise: false }), null],
  ])("%s", (_why, d, out) => {
    expect(summaryView(d)).toEqual(out);
  });
  const summary = { text: "Booked a cleaning.", action_items: [] };
  it.each([
    ["queued", "queued", null, true],
    ["working", "working", null, true],
    ["queued over an older summary", "queued", summary, true],
    ["working over an older summary", "working", summary, true],
    ["failed", "failed", null, false],
    ["done", "done", summary, false],
    ["never asked for", null, null, false],
  ])("a write-up %s: polls %s", (_why, status, ai_summary, polls) => {
    expect(writeupPending(callDetail({ writeup_status: status, ai_summary }))).toBe(polls);
  });
});

describe("recordingView", () => {
  it.each([
    ["playable, with download", callDetail(), true, { kind: "player", seconds: 42, download: true }],
    ["playable, no download grant", callDetail(), false, { kind: "player", seconds: 42, download: false }],
    [
      "recorded without the grant to hear it",
      callDetail({ can_play_recording: false }),
      true,
      { kind: "none", title: "Recorded", detail: "Playing it needs permission from an owner." },
    ],
    [
      "the service says why there is none",
      callDetail({
        recording: null,
        recording_absence: { title: "Not kept", detail: "Deleted after 90 days." },
      }),
      true,
      { kind: "none", title: "Not kept", detail: "Deleted after 90 days." },
    ],
    ["no recording", callDetail({ recording: null }), true, null],
  ])("%s", (_why, d, canDownload, out) => {
    expect(recordingView(d, canDownload)).toEqual(out);
  });
});

describe("sentimentBar", () => {
  it.each([
    [-1, 6, "err"],
    [0, 23, "neutral"],
    [1, 40, "ok"],
    [0.2, 6 + 0.6 * 34, "neutral"],
    [0.21, 6 + 0.605 * 34, "ok"],
    [-0.5, 6 + 0.25 * 34, "err"],
    [5, 40, "ok"],
  ])("%d → %d", (value, height, tone) => {
    const bar = sentimentBar(value);
    expect(bar.height).toBeCloseTo(height);
    expect(bar.tone).toBe(tone);
  });
});

describe("routeView", () => {
  it("a route not looked at", () => {
    expect(routeView({ route: null })).toEqual({ kind: "line", text: "Not available for this call." });
  });
  it("an empty route reads the service's reason", () => {
    expect(routeView({ route: [], route_unavailable_reason: "The phone system kept no path." })).toEqual({
      kind: "line",
      text: "The phone system kept no path.",
    });
  });
  it("badges each stop, an unknown status as sent", () => {
    const view = routeView({
      route: [
        { title: "Main line", status: "passed" },
        { title: "Front desk", status: "not_reached" },
        { title: "Sam", status: "reached" },
        { title: "Ava", status: "handed" },
      ],
    });
    expect(view.kind === "stops" && view.stops.map((s) => s.badge.label)).toEqual([
      "Passed",
      "Not reached",
      "Reached",
      "Sent",
    ]);
  });
});

describe("detailFacts", () => {
  it("lists the facts in order, Talked only when known", () => {
    const facts = detailFacts(callDetail({ flag_note: " Check refund " }));
    expect(facts.map((f) => f.label)).toEqual(["When", "Length", "Talked", "From", "To", "Review note"]);
    expect(facts.find((f) => f.label === "From")?.value).toBe("Dana Reyes · (239) 555-0142");
    expect(facts.find((f) => f.label === "Length")?.value).toBe("1:15");
    const noTalk = detailFacts(
      callDetail({ classification: classification({ conversation_seconds: null }), from_name: null }),
    );
    expect(noTalk.map((f) => f.label)).toEqual(["When", "Length", "From", "To"]);
    expect(noTalk.find((f) => f.label === "From")?.value).toBe("(239) 555-0142");
  });
});

describe("noteCounter", () => {
  it("counts the trimmed note", () => {
    expect(noteCounter("  hi  ")).toBe("2/280");
  });
});
