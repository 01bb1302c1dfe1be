import { afterEach, describe, expect, it } from "vitest";
import { peekIntent, setIntent, takeIntent } from "./intents";

afterEach(() => {
  setIntent(null);
  localStorage.clear();
});

describe("intents", () => {
  it("keeps only the last of two intents set in a row", () => {
    setIntent({ area: "calls", callId: "c1" });
    setIntent({ area: "voicemail", voicemailId: "v2" });
    expect(peekIntent()).toEqual({ area: "voicemail", voicemailId: "v2" });
  });

  it("leaves an intent for another area pending", () => {
    setIntent({ area: "voicemail", voicemailId: "v2" });
    expect(takeIntent("calls")).toBeNull();
    expect(peekIntent()).toEqual({ area: "voicemail", voicemailId: "v2" });
  });

  it("hands an intent over once", () => {
    setIntent({ area: "faxes", faxId: "f9" });
    expect(takeIntent("faxes")).toEqual({ area: "faxes", faxId: "f9" });
    expect(takeIntent("faxes")).toBeNull();
    expect(peekIntent()).toBeNull();
  });

  it("leaves a Team Chat intent for Team Chat when the texts half's test fails", () => {
    setIntent({ area: "messages", mode: "chat", threadId: "t7" });
    expect(takeIntent("messages", (i) => i.mode === "messages")).toBeNull();
    expect(takeIntent("messages", (i) => i.mode === "chat")).toEqual({
      area: "messages",
      mode: "chat",
      threadId: "t7",
    });
  });

  it.each([
    ["messages", { area: "messages", mode: "messages", number: "+15550100199" }],
    ["chat", { area: "messages", mode: "chat", threadId: "t1" }],
  ] as const)("writes the Messaging mode %s with a messages intent", (mode, intent) => {
    setIntent(intent);
    expect(localStorage.getItem("kd-desk-messaging-mode")).toBe(mode);
  });
});
