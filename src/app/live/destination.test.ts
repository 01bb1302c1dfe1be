import { describe, expect, it } from "vitest";
import type { NeedsItem } from "../../api/live";
import { destinationFor } from "./destination";

describe("destinationFor", () => {
  const item = (kind: string, extra: Partial<NeedsItem> = {}): NeedsItem => ({
    kind,
    id: "42",
    who: "Dana Reyes",
    detail: "",
    ...extra,
  });
  it.each([
    ["voicemail with a Voicemail area", item("voicemail"), true, { area: "voicemail", voicemailId: "42" }],
    ["voicemail without one opens Calls", item("voicemail"), false, { area: "calls", callId: "42" }],
    ["unanswered call", item("unanswered_call"), true, { area: "calls", callId: "42" }],
    [
      "a named text opens on its number, not the name",
      item("message_in", { number: "+15550100199" }),
      true,
      { area: "messages", mode: "messages", number: "+15550100199" },
    ],
    [
      "a text without a number opens on who",
      item("message_failed", { who: "+15550100100" }),
      true,
      { area: "messages", mode: "messages", number: "+15550100100" },
    ],
    ["team chat", item("chat_unread"), true, { area: "messages", mode: "chat", threadId: "42" }],
    ["fax in", item("fax_in"), true, { area: "faxes", faxId: "42" }],
    ["fax failed", item("fax_failed"), true, { area: "faxes", faxId: "42" }],
    ["an unknown kind", item("hologram"), true, { area: "calls", callId: "42" }],
  ])("%s", (_name, it_, hasVoicemail, expected) => {
    expect(destinationFor(it_, hasVoicemail)).toEqual(expected);
  });
});
