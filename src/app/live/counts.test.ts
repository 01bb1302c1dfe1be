import { describe, expect, it } from "vitest";
import type { AttentionRecord, BadgesResponse } from "../../api/live";
import type { AreaKey } from "../areas";
import { badgeCounts } from "./counts";

const ALL: AreaKey[] = ["home", "calls", "voicemail", "messages", "followups"];

describe("badgeCounts", () => {
  it.each<[string, BadgesResponse | null, AttentionRecord | null, AreaKey[], ReturnType<typeof badgeCounts>]>(
    [
      ["before any answer, nothing", null, null, ALL, {}],
      ["before the first badges, the attention total", null, { total: 4 }, ALL, { messages: 4 }],
      [
        "once badges arrive, sms + chat, not the attention total",
        { sms: 2, chat: 1 },
        { total: 9 },
        ALL,
        { messages: 3 },
      ],
      ["badges of zero draw nothing even with attention waiting", { sms: 0, chat: 0 }, { total: 9 }, ALL, {}],
      ["voicemail on Voicemail", { voicemail: 2 }, null, ALL, { voicemail: 2 }],
      [
        "voicemail on Calls when Voicemail is not shown",
        { voicemail: 2 },
        null,
        ["home", "calls", "messages"],
        { calls: 2 },
      ],
      ["voicemail nowhere when neither is shown", { voicemail: 2 }, null, ["home", "messages"], {}],
      [
        "follow-ups count those nobody has taken",
        { follow_ups: { open: 3, mine: 1 } },
        null,
        ALL,
        { followups: 3 },
      ],
      ["follow-ups only when the area is shown", { follow_ups: { open: 3 } }, null, ["home", "messages"], {}],
      ["calls never carry a count of their own", { total: 7, sms: 0, chat: 0, voicemail: 0 }, null, ALL, {}],
      [
        "junk in the record is no number",
        { sms: "2" as unknown as number, chat: NaN, voicemail: -1 },
        null,
        ALL,
        {},
      ],
    ],
  )("%s", (_name, badges, attention, shown, expected) => {
    expect(badgeCounts(badges, attention, shown)).toEqual(expected);
  });
});
