import { describe, expect, it } from "vitest";
import type { Arrival, NeedsItem } from "../../api/live";
import {
  asNeedsItem,
  batchToastList,
  factKey,
  incomingToast,
  MAX_REMEMBERED,
  NEEDS_ONLY_KINDS,
  pickIncoming,
  pickNew,
  TOASTED_KINDS,
  toastTarget,
  toastText,
  type Toast,
} from "./announce";

const need = (kind: string, id: string, at?: string, extra: Partial<NeedsItem> = {}): NeedsItem => ({
  kind,
  id,
  who: "Dana Reyes",
  detail: "Can you call me back?",
  at,
  ...extra,
});

const T0 = Date.parse("2025-03-12T15:00:00Z");
const isoAgo = (ms: number) => new Date(T0 - ms).toISOString();
const arrival = (kind: string, id: string, agoMs: number, extra: Partial<Arrival> = {}): Arrival => ({
  kind,
  id,
  who: "Dana Reyes",
  detail: "hello",
  at: isoAgo(agoMs),
  ...extra,
});

describe("pickNew", () => {
  const five = ["1", "2", "3", "4", "5"].map((id) => need("message_in", id, "2025-03-12T10:00:00Z"));

  it("the first look of a business only records", () => {
    const first = pickNew(null, five, TOASTED_KINDS);
    expect(first.announce).toEqual([]);
    expect(first.known.size).toBe(5);
  });

  it("a sixth text after the first look is announced once", () => {
    const { known } = pickNew(null, five, TOASTED_KINDS);
    const sixth = need("message_in", "6", "2025-03-12T10:05:00Z");
    const second = pickNew(known, [...five, sixth], TOASTED_KINDS);
    expect(second.announce).toEqual([sixth]);
    expect(pickNew(second.known, [...five, sixth], TOASTED_KINDS).announce).toEqual([]);
  });

  it("never changes the set it was given", () => {
    const known = new Set<string>();
    pickNew(known, five, TOASTED_KINDS);
    expect(known.size).toBe(0);
  });

  it.each([
    [
      "an item that leaves and comes back unchanged is not announced again",
      [[need("voicemail", "v1", "t1")], [], [need("voicemail", "v1", "t1")]],
      [[], [], []],
    ],
    [
      "a Team Chat conversation whose latest time moves is a second fact",
      [[], [need("chat_unread", "c1", "t1")], [need("chat_unread", "c1", "t2")]],
      [[], ["chat_unread:c1:t1"], ["chat_unread:c1:t2"]],
    ],
    [
      "failed texts and faxes are remembered but never announced",
      [[], [need("message_failed", "m1"), need("fax_in", "f1"), need("fax_failed", "f2")]],
      [[], []],
    ],
    [
      "a missing time keys as empty",
      [[], [need("unanswered_call", "c9")], [need("unanswered_call", "c9", undefined)]],
      [[], ["unanswered_call:c9:"], []],
    ],
  ])("%s", (_name, looks, expected) => {
    let known: Set<string> | null = null;
    const said = looks.map((items) => {
      const picked = pickNew(known, items, TOASTED_KINDS);
      known = picked.known;
      return picked.announce.map(factKey);
    });
    expect(said).toEqual(expected);
  });

  it("with arrivals on offer only calls and voicemail come from Needs you", () => {
    const { known } = pickNew(null, [], NEEDS_ONLY_KINDS);
    const items = [
      need("message_in", "m1", "a"),
      need("chat_unread", "c1", "a"),
      need("voicemail", "v1", "a"),
    ];
    expect(pickNew(known, items, NEEDS_ONLY_KINDS).announce.map((i) => i.kind)).toEqual(["voicemail"]);
  });
});

describe("pickIncoming", () => {
  it.each([
    ["a fresh text", [arrival("text", "m1", 5_000)], T0, 0, ["m1"]],
    ["older than the window: remembered, not announced", [arrival("text", "m1", 180_000)], T0, 120_000, []],
    ["exactly at the edge of the window", [arrival("text", "m1", 120_000)], T0, 120_000, ["m1"]],
    ["a window of 0 means two minutes", [arrival("text", "m1", 150_000)], T0, 0, []],
    ["a wider window from the service", [arrival("text", "m1", 150_000)], T0, 300_000, ["m1"]],
    ["an unreadable time is never news", [arrival("text", "m1", 0, { at: "soon" })], T0, 0, []],
    [
      "an unreadable service clock: any readable time counts",
      [arrival("text", "m1", 86_400_000)],
      NaN,
      0,
      ["m1"],
    ],
  ])("%s", (_name, arrivals, now, windowMs, expected) => {
    const { known } = pickIncoming(null, [], now, windowMs);
    const picked = pickIncoming(known, arrivals, now, windowMs);
    expect(picked.announce.map((a) => a.id)).toEqual(expected);
    expect(picked.known.has(`text:${arrivals[0].id}`)).toBe(true);
  });

  it("the first look only records", () => {
    expect(pickIncoming(null, [arrival("text", "m1", 0)], T0).announce).toEqual([]);
  });

  it("a text and a chat message with the same id are two facts", () => {
    const { known } = pickIncoming(null, [arrival("text", "7", 0)], T0);
    expect(
      pickIncoming(known, [arrival("text", "7", 0), arrival("chat", "7", 0)], T0).announce.map((a) => a.kind),
    ).toEqual(["chat"]);
  });

  it("past the cap it keeps only the keys of this answer", () => {
    const many = new Set(Array.from({ length: MAX_REMEMBERED }, (_, i) => `text:old${i}`));
    const picked = pickIncoming(many, [arrival("text", "new1", 0), arrival("text", "new2", 0)], T0);
    expect(picked.announce).toHaveLength(2);
    expect([...picked.known]).toEqual(["text:new1", "text:new2"]);
  });
});

describe("asNeedsItem and the toast's words", () => {
  it.each([
    [
      "a chat message becomes its conversation",
      arrival("chat", "msg9", 0, { thread_id: "th3", who: "Sam" }),
      { kind: "chat_unread", id: "th3", who: "Sam", detail: "hello", at: isoAgo(0) },
    ],
    [
      "a chat message without a thread keeps its own id",
      arrival("chat", "msg9", 0, { who: "Sam" }),
      { kind: "chat_unread", id: "msg9", who: "Sam", detail: "hello", at: isoAgo(0) },
    ],
    [
      "a text keeps its number",
      arrival("text", "m1", 0, { number: "+15550100199" }),
      {
        kind: "message_in",
        id: "m1",
        who: "Dana Reyes",
        number: "+15550100199",
        detail: "hello",
        at: isoAgo(0),
      },
    ],
  ])("%s", (_name, a, expected) => {
    expect(asNeedsItem(a)).toEqual(expected);
  });

  it.each([
    ["message_in", "Dana Reyes", "Text from Dana Reyes"],
    ["chat_unread", "Sam", "Team Chat — Sam"],
    ["voicemail", "+15550100199", "Voicemail from (555) 010-0199"],
    ["unanswered_call", "", "Unanswered call from Unknown caller"],
    ["fax_in", "Acme", "Acme"],
  ])("%s from %j reads %j", (kind, who, title) => {
    expect(toastText(need(kind, "1", undefined, { who }))).toEqual({ title, body: "Can you call me back?" });
  });

  it("a text from nobody named shows its number", () => {
    expect(toastText(need("message_in", "1", undefined, { who: "", number: "+15550100199" })).title).toBe(
      "Text from (555) 010-0199",
    );
  });

  it.each([
    [
      "message_in",
      { number: "+15550100199" },
      { area: "messages", mode: "messages", number: "+15550100199" },
    ],
    ["chat_unread", {}, { area: "messages", mode: "chat", threadId: "9" }],
    ["voicemail", {}, { area: "voicemail", voicemailId: "9" }],
    ["unanswered_call", {}, { area: "calls", callId: "9" }],
  ])("the target of %s is what Home's row opens", (kind, extra, expected) => {
    expect(toastTarget(need(kind, "9", undefined, extra))).toEqual(expected);
  });

  it("an arrival's toast says and opens what its Needs-you form would", () => {
    expect(incomingToast(arrival("chat", "msg9", 0, { thread_id: "th3", who: "Sam" }))).toEqual({
      title: "Team Chat — Sam",
      body: "hello",
      target: { area: "messages", mode: "chat", threadId: "th3" },
    });
  });
});

describe("batchToastList", () => {
  const toast = (n: number): Toast => ({
    title: `t${n}`,
    body: "",
    target: { area: "calls", callId: String(n) },
  });
  const titles = (list: Toast[]) => list.map((t) => t.title);

  it.each([
    [0, []],
    [1, ["t1"]],
    [3, ["t1", "t2", "t3"]],
    [4, ["t1", "t2", "2 more need you"]],
    [5, ["t1", "t2", "3 more need you"]],
    [30, ["t1", "t2", "28 more need you"]],
  ])("%i toasts → %j", (n, expected) => {
    expect(titles(batchToastList(Array.from({ length: n }, (_, i) => toast(i + 1))))).toEqual(expected);
  });

  it("the summary opens Home", () => {
    const summary = batchToastList([1, 2, 3, 4, 5].map(toast))[2];
    expect(summary).toEqual({
      title: "3 more need you",
      body: "Open Velmaro to see them.",
      target: { area: "home" },
    });
  });
});
