import type { ForwardingDestination, ForwardingNumber, ForwardingResponse } from "../../api/forwarding";
import {
  destinationLabel,
  forwardingPhase,
  untilWords,
  type ForwardingPhase,
} from "../../app/forwarding/rules";
import { ago, phone } from "../../ui/format";

/** An end offered in the pick step; `until` is what is sent: an ISO time in UTC, or empty for none. */
export interface EndTime {
  label: string;
  until: string;
}

export const NO_END: EndTime = { label: "I turn it off", until: "" };
/** "5:00 PM today" is not offered once it is this close: nobody can review and confirm in time. */
export const TODAY_MARGIN_MS = 60_000;
export const END_PASSED = "That end time has passed. Pick another.";

/**
 * The ends offered, from the local clock at `now`. Tomorrow is the next calendar day at 08:00, not
 * now plus a day, so the eve of a daylight-saving change still ends at eight.
 */
export function endTimes(now: number | Date): EndTime[] {
  const t = new Date(now);
  const y = t.getFullYear();
  const m = t.getMonth();
  const d = t.getDate();
  const five = new Date(y, m, d, 17, 0, 0, 0);
  const eight = new Date(y, m, d + 1, 8, 0, 0, 0);
  const ends = [NO_END];
  if (five.getTime() - t.getTime() > TODAY_MARGIN_MS)
    ends.push({ label: "5:00 PM today", until: five.toISOString() });
  ends.push({ label: "Tomorrow 8 AM", until: eight.toISOString() });
  return ends;
}

/** Whether a chosen end is still among those offered now; none chosen is not. */
export function endOffered(end: EndTime | null, offered: readonly EndTime[]): boolean {
  return end !== null && offered.some((o) => o.until === end.until);
}

/** Whether an end has come: "no end" never does. */
export function endPassed(until: string, now: number): boolean {
  return until !== "" && !(Date.parse(until) > now);
}

export type BadgeTone = "neutral" | "info" | "warn" | "ok";

/** A piece of a line; the bold one is what must not be missed. */
export interface Segment {
  text: string;
  strong?: boolean;
}

export interface NowCard {
  phase: ForwardingPhase;
  title: string;
  badge: string;
  tone: BadgeTone;
  line: Segment[];
}

/** The first card: where calls go now. */
export function nowCard(answer: ForwardingResponse, now: number): NowCard {
  const f = answer.forwarding;
  // Without a forwarding record there is nothing in force to describe, whatever the state says.
  const phase = f ? forwardingPhase(answer.state) : "off";
  if (phase === "off" || !f) {
    return {
      phase: "off",
      title: "Calls ring here as usual",
      badge: "Off",
      tone: "neutral",
      line: [{ text: "Power out, storm, office closed? Send every call somewhere that will answer." }],
    };
  }
  const to = destinationLabel(f);
  if (phase === "turning_on") {
    return {
      phase,
      title: "Turning forwarding on",
      badge: "Turning on",
      tone: "info",
      line: [
        { text: "The phone system has not taken it yet, so calls are " },
        { text: "still ringing here", strong: true },
        { text: ". This updates itself." },
      ],
    };
  }
  if (phase === "unconfirmed") {
    return {
      phase,
      title: "Forwarding cannot be confirmed",
      badge: "Not confirmed",
      tone: "warn",
      line: [
        {
          text: `Last confirmed ${ago(f.verified_at, now)} to ${to}. Calls are most likely still forwarded; the phone system has not answered since.`,
        },
      ],
    };
  }
  const named = (f.name ?? "").trim() !== "";
  return {
    phase,
    title: `All calls go to ${to}`,
    badge: "On",
    tone: "ok",
    line: [
      { text: `Since ${ago(f.since, now)} · ${untilWords(f.until)}${named ? ` · ${phone(f.to)}` : ""}` },
    ],
  };
}

/** What the pick step has chosen: a saved destination, or a number typed in the box. */
export interface Choice {
  typed: string;
  savedId: string | null;
}

export const NO_CHOICE: Choice = { typed: "", savedId: null };

/** The number to send and the name that goes with it; a saved destination that was removed is no choice. */
export function chosenDestination(
  choice: Choice,
  saved: readonly ForwardingDestination[],
): { to: string; name: string } {
  if (choice.savedId !== null) {
    const d = saved.find((s) => s.id === choice.savedId);
    return d ? { to: d.e164, name: d.name } : { to: "", name: "" };
  }
  return { to: choice.typed.trim(), name: "" };
}

/** Review is offered once there is a number and an end. */
export function reviewReady(to: string, end: EndTime | null): boolean {
  return to.trim() !== "" && end !== null;
}

export interface Review {
  headline: string;
  line: string;
  facts: string[];
}

/** The read-back before forwarding goes on. */
export function review(
  chosen: { to: string; name: string },
  until: string,
  numbers: readonly ForwardingNumber[],
): Review {
  const n = numbers.filter((x) => x.forwardable).length;
  const number = phone(chosen.to);
  const destination = chosen.name.trim() || number;
  const facts = ["Texts still arrive here"];
  if (numbers.some((x) => !x.forwardable)) facts.push("Faxes still arrive on the fax line");
  facts.push("Voicemail is not taken while this is on", "Business hours are ignored until it is off");
  return {
    headline: `${n} voice ${n === 1 ? "number" : "numbers"} ring ${destination}`,
    line: `${number} instead of the phones here, ${untilWords(until || null)}.`,
    facts,
  };
}

/** Adding a saved destination needs both fields. */
export function destinationSavable(name: string, number: string, busy: boolean): boolean {
  return !busy && name.trim() !== "" && number.trim() !== "";
}
