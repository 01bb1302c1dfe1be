import type { AttentionRecord, BadgesResponse } from "../../api/live";
import type { AreaKey } from "../areas";
import { useAttention } from "./attention";
import { useLive } from "./look";

export type AreaCounts = Partial<Record<AreaKey, number>>;

function count(v: unknown): number {
  return typeof v === "number" && Number.isFinite(v) ? v : 0;
}

/**
 * Which navigation item carries which number. Calls carries none of its own: the service keeps
 * no "seen" mark for calls, so a count of calls missed since last looked would be made up;
 * unanswered calls stay on Home's Needs you.
 */
export function badgeCounts(
  badges: BadgesResponse | null | undefined,
  attention: AttentionRecord | null | undefined,
  shown: Iterable<AreaKey>,
): AreaCounts {
  const areas = new Set(shown);
  const counts: AreaCounts = {};

  // Badges count in the same unit as the tray; before they arrive the attention total stands in.
  const messaging = badges ? count(badges.sms) + count(badges.chat) : count(attention?.total);
  if (messaging > 0 && areas.has("messages")) counts.messages = messaging;

  const voicemail = count(badges?.voicemail);
  if (voicemail > 0) {
    if (areas.has("voicemail")) counts.voicemail = voicemail;
    else if (areas.has("calls")) counts.calls = voicemail;
  }

  // Customers nobody has taken, not the person's own.
  const open = count(badges?.follow_ups?.open);
  if (open > 0 && areas.has("followups")) counts.followups = open;

  return counts;
}

/** The count per navigation item for the open business, for the shell. */
export function useBadgeCounts(shown: readonly AreaKey[]): AreaCounts {
  const live = useLive();
  const attention = useAttention();
  return badgeCounts(live.badges, attention, shown);
}
