/**
 * What the business's forwarding means on screen, shared by the banner on every screen and the
 * Forwarding area, so both always say the same thing about the same answer.
 */
import type { ForwardingNow, ForwardingResponse } from "../../api/forwarding";
import { ago, longWhen, phone } from "../../ui/format";
import type { IconId } from "../../ui/icons";

/** The service's own word for in force is not fixed, so anything unnamed counts as in force. */
export type ForwardingPhase = "off" | "turning_on" | "unconfirmed" | "on";

export function forwardingPhase(state: string | null | undefined): ForwardingPhase {
  if (state === "off" || state === "turning_on" || state === "unconfirmed") return state;
  return "on";
}

/** The destination as people know it: its name when it has one, else the number, readable. */
export function destinationLabel(f: Pick<ForwardingNow, "name" | "to">): string {
  const name = (f.name ?? "").trim();
  return name || phone(f.to);
}

/** "until Mon, Mar 3, 5:00 PM" or "until you turn it off". */
export function untilWords(until: string | null | undefined): string {
  return until ? `until ${longWhen(until)}` : "until you turn it off";
}

export interface BannerRow {
  icon: IconId;
  /** Bold, and all that is left below 640 px. */
  first: string;
  second: string;
}

/** The banner's line, or none when there is nothing to warn about. */
export function bannerRow(answer: ForwardingResponse | null, now: number): BannerRow | null {
  const f = answer?.forwarding;
  if (!answer || !f) return null;
  const to = destinationLabel(f);
  switch (forwardingPhase(answer.state)) {
    case "off":
      return null;
    case "turning_on":
      return {
        icon: "i-refresh",
        first: "Turning forwarding on — calls still ring here",
        second: "Updates itself.",
      };
    case "unconfirmed":
      return {
        icon: "i-alert",
        first: `Calls should be going to ${to}`,
        second: `Not confirmed since ${ago(f.verified_at, now)}.`,
      };
    case "on":
      return {
        icon: "i-forward",
        first: `All calls are going to ${to}`,
        second: `Since ${ago(f.since, now)} · ${untilWords(f.until)}`,
      };
  }
}
