import type { NeedsItem } from "../../api/live";
import type { OpenIntent } from "../intents";

/** Which area and which item a waiting item opens. */
export function destinationFor(
  item: Pick<NeedsItem, "kind" | "id" | "who" | "number">,
  hasVoicemail: boolean,
): OpenIntent {
  const id = String(item.id ?? "");
  switch (item.kind) {
    case "voicemail":
      return hasVoicemail ? { area: "voicemail", voicemailId: id } : { area: "calls", callId: id };
    case "unanswered_call":
      return { area: "calls", callId: id };
    case "message_in":
    case "message_failed":
      // The conversation is keyed by the number; the name is only what the person sees.
      return { area: "messages", mode: "messages", number: item.number ? item.number : (item.who ?? "") };
    case "chat_unread":
      return { area: "messages", mode: "chat", threadId: id };
    case "fax_in":
    case "fax_failed":
      return { area: "faxes", faxId: id };
    default:
      return { area: "calls", callId: id };
  }
}
