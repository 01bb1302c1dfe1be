import type { MyForwardingResponse } from "../../api/forwarding";
import { phone } from "../../ui/format";
import type { IconId } from "../../ui/icons";

export const NUMBER_INVALID = "Ten digits, a US or Canadian number.";

/**
 * A typed number as E.164, when it is a US or Canadian one; none otherwise. Only says whether Save
 * is worth offering: the service decides.
 */
export function forwardE164(typed: string): string | null {
  const digits = typed.replace(/\D/g, "");
  const e164 =
    digits.length === 10
      ? `+1${digits}`
      : digits.length === 11 && digits.startsWith("1")
        ? `+${digits}`
        : null;
  return e164 !== null && /^\+1[2-9]\d{2}[2-9]\d{6}$/.test(e164) ? e164 : null;
}

/** The alert under the box: only once something is typed, and only while it cannot be a number. */
export function numberInvalid(box: string): boolean {
  return box.trim() !== "" && forwardE164(box) === null;
}

export type SummaryTone = "waiting" | "ok" | "bad" | "off";

export interface Summary {
  title: string;
  line: string;
  tone: SummaryTone;
  icon: IconId;
}

/** What is in force, from the answer alone. */
export function forwardingSummary(a: MyForwardingResponse): Summary {
  const ext = a.extension;
  const to = a.destination ? phone(a.destination) : "your other number";
  switch (a.state) {
    case "applying":
      return {
        title: a.enabled ? "Turning forwarding on" : "Turning forwarding off",
        line: `The phone system has not taken the change yet, so calls still ring extension ${ext} as before. This usually takes a few seconds.`,
        tone: "waiting",
        icon: "i-refresh",
      };
    case "active":
      return {
        title: `Your calls go to ${to}`,
        line: `Calls to extension ${ext} ring ${to} instead.`,
        tone: "ok",
        icon: "i-check-circle",
      };
    case "failed":
      return {
        title: "Forwarding did not take",
        line: a.detail?.trim() || `Calls still ring extension ${ext}.`,
        tone: "bad",
        icon: "i-alert",
      };
    default:
      return {
        title: "Forwarding is off",
        line: `Calls ring extension ${ext} as usual.`,
        tone: "off",
        icon: "i-phone",
      };
  }
}

/** The switch and the box as the person has them. */
export interface MyForm {
  on: boolean;
  box: string;
}

/** Taking an answer: the switch as asked for, the number readable (empty when none). */
export function formFrom(a: MyForwardingResponse): MyForm {
  return { on: a.enabled, box: a.destination ? phone(a.destination) : "" };
}

/** Whether the form asks for something other than what the service holds. */
export function myChanged(form: MyForm, held: MyForwardingResponse): boolean {
  if (form.on !== held.enabled) return true;
  return form.on && forwardE164(form.box) !== held.destination;
}

export function mySavable(form: MyForm, held: MyForwardingResponse, busy: boolean): boolean {
  return !busy && myChanged(form, held) && (!form.on || forwardE164(form.box) !== null);
}

/**
 * What Save sends. The number goes as typed when there is one; a number left unfinished in the
 * hidden box while turning forwarding off stays behind, so it cannot make the service refuse a
 * change the person can see nothing wrong with.
 */
export function saveBody(form: MyForm): { enabled: boolean; destination?: string } {
  const send = form.box.trim() !== "" && (form.on || forwardE164(form.box) !== null);
  return send ? { enabled: form.on, destination: form.box } : { enabled: form.on };
}
