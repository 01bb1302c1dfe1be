import type { TenantCtx } from "../context.js";
import { HttpError, conflict, forbidden, notFound } from "../http/errors.js";
import { bytes } from "../http/reply.js";
import type { Routes } from "../http/routes.js";
import { queryChoice, text } from "../http/validate.js";
import { whoFor } from "../model/contacts.js";
import { callScope, visibleCalls } from "../model/scope.js";
import type { CallRecord } from "../state/types.js";
import type {
  CallDetailResponse,
  CallRange,
  CallRow,
  CallShow,
  CallsResponse,
  MaybeMessage,
} from "../../../src/api/shapes/calls.js";

export const SHOW = [
  "all",
  "unanswered",
  "message_left",
  "recorded",
  "flagged",
] as const satisfies readonly CallShow[];
export const RANGES = ["all", "today", "7d", "30d"] as const satisfies readonly CallRange[];
export const SUMMARY_LANGS = ["en", "es", "ht", "pt", "fr"] as const;
type Show = (typeof SHOW)[number];
type Range = (typeof RANGES)[number];
type Lang = (typeof SUMMARY_LANGS)[number];

const DAY_MS = 24 * 3600_000;

const MATCHES: Record<Show, (call: CallRecord) => boolean> = {
  all: () => true,
  unanswered: (call) => call.classification.human_answer === "unanswered" && !call.classification.voicemail,
  message_left: (call) => call.classification.voicemail === "message_left",
  recorded: (call) => call.recording !== null,
  flagged: (call) => call.flaggedAt !== null,
};

function inRange(c: TenantCtx, call: CallRecord, range: Range): boolean {
  const at = Date.parse(call.startedAt);
  if (range === "all") return true;
  if (range === "7d") return c.now - at <= 7 * DAY_MS;
  if (range === "30d") return c.now - at <= 30 * DAY_MS;
  const day = (ms: number) => new Intl.DateTimeFormat("en-CA", { timeZone: c.tenant.timezone }).format(ms);
  return day(at) === day(c.now);
}

/** The call, if this person may see it; an unknown id and somebody else's call look the same. */
function findCall(c: TenantCtx): CallRecord {
  const call = visibleCalls(c).find((x) => x.id === c.params.id);
  if (!call) throw notFound("That call isn't in your call history.");
  return call;
}

const requireCalls = (c: TenantCtx) => c.require("calls.view", "calls.view_own", "calls.originate");
const canPlay = (c: TenantCtx, call: CallRecord) =>
  call.recording !== null && call.recordingAbsence === null && c.can("calls.view");
const canFlag = (c: TenantCtx) => c.can("calls.view");
const canSummarise = (c: TenantCtx) => callScope(c) !== null;

function fromName(c: TenantCtx, call: CallRecord): string | null {
  if (call.fromName) return call.fromName;
  if (!call.classification.received) return null;
  const known = whoFor(c.biz, call.fromNumber, c.user.id);
  return known && known !== call.fromNumber ? known : null;
}

function row(c: TenantCtx, call: CallRecord): CallRow {
  const recordingSecs = call.recording
    ? c.app.media.secondsOf(call.recording.mediaKey, call.recording.seconds)
    : null;
  return {
    id: call.id,
    from_name: fromName(c, call),
    from_number: call.fromNumber,
    to_number: call.toNumber,
    started_at: call.startedAt,
    duration: call.duration,
    classification: { ...call.classification },
    ...(call.outcome ? { outcome: call.outcome } : {}),
    answered_by: call.answeredBy ? { who: call.answeredBy.who, device: call.answeredBy.device } : null,
    person: call.legacyPerson,
    ai: call.ai,
    reached: call.reached,
    flagged: call.flaggedAt !== null,
    recorded: call.recording !== null,
    playable: canPlay(c, call),
    recording_secs: recordingSecs,
    ...(call.callBack ? { call_back: call.callBack } : {}),
    sentiment: call.sentiment,
    summary: call.summary?.text ?? null,
    language: call.summary?.language ?? null,
  };
}

const WRITEUPS: Record<Lang, (who: string) => { text: string; action: string }> = {
  en: (who) => ({
    text: `Call with ${who}. The caller's request was noted and a follow-up was agreed.`,
    action: `Follow up with ${who}`,
  }),
  es: (who) => ({
    text: `Llamada con ${who}. Se anotó la solicitud y se acordó un seguimiento.`,
    action: `Dar seguimiento a ${who}`,
  }),
  ht: (who) => ({
    text: `Apèl ak ${who}. Nou note demann nan epi nou dakò pou yon swivi.`,
    action: `Rele ${who} ankò`,
  }),
  pt: (who) => ({
    text: `Chamada com ${who}. O pedido foi anotado e um retorno foi combinado.`,
    action: `Retornar para ${who}`,
  }),
  fr: (who) => ({
    text: `Appel avec ${who}. La demande a été notée et un suivi a été convenu.`,
    action: `Rappeler ${who}`,
  }),
};

export function registerCalls(r: Routes): void {
  r.tenant.get("/calls", (c) => {
    requireCalls(c);
    const show = queryChoice(c.query, "show", "The filter", SHOW, "all");
    const range = queryChoice(c.query, "range", "The range", RANGES, "all");
    const inWindow = visibleCalls(c)
      .filter((call) => inRange(c, call, range))
      .sort((a, b) => Date.parse(b.startedAt) - Date.parse(a.startedAt));
    const totals: Record<string, string> = {};
    for (const key of SHOW) {
      if (key === "flagged" && !canFlag(c)) continue;
      totals[key] = String(inWindow.filter(MATCHES[key]).length);
    }
    return {
      calls: inWindow.filter(MATCHES[show]).map((call) => row(c, call)),
      scope: callScope(c) === "business" ? "business" : "own",
      totals,
      can_flag: canFlag(c),
      can_summarise: canSummarise(c),
      can_call: c.can("calls.originate"),
      can_download_recordings: c.can("calls.view"),
    } satisfies CallsResponse;
  });

  r.tenant.get("/calls/:id", (c) => {
    requireCalls(c);
    const call = findCall(c);
    const base = row(c, call);
    const counterpartyName = call.counterparty.name || whoFor(c.biz, call.counterparty.number, c.user.id);
    return {
      ...base,
      counterparty: {
        number: call.counterparty.number,
        name: counterpartyName && counterpartyName !== call.counterparty.number ? counterpartyName : null,
      },
      call_back: call.callBack,
      can_call: c.can("calls.originate") && call.callBack !== null,
      can_flag: canFlag(c),
      flagged_at: call.flaggedAt,
      flag_note: call.flagNote || null,
      can_summarise: canSummarise(c),
      writeup_status: call.writeupStatus,
      ai_summary: call.summary
        ? { text: call.summary.text, action_items: [...call.summary.actionItems] }
        : null,
      recording: call.recording ? { seconds: base.recording_secs } : null,
      recording_absence: call.recordingAbsence,
      can_play_recording: canPlay(c, call),
      sentiment: call.sentiment,
      sentiment_curve: call.sentimentCurve,
      ai_fields: call.aiFields,
      captured_by: call.capturedBy,
      route: call.route,
      route_unavailable_reason: call.route && call.route.length === 0 ? call.routeUnavailableReason : null,
      transcript: call.transcript,
    } satisfies CallDetailResponse;
  });

  r.tenant.get("/calls/:id/recording", async (c) => {
    requireCalls(c);
    const call = findCall(c);
    if (!call.recording) throw notFound("This call was not recorded.");
    if (call.recordingAbsence) throw notFound(call.recordingAbsence.detail);
    if (!c.can("calls.view"))
      throw forbidden("Playing recordings needs permission from an owner on this account.");
    const clip = await c.app.media.clip(call.recording.mediaKey);
    if (!clip.ok) throw new HttpError(503, "media_unavailable", clip.detail);
    return bytes(clip.bytes, "audio/mpeg", {
      "Content-Disposition": `inline; filename="call-${call.id}.mp3"`,
    });
  });

  r.tenant.post("/calls/:id/writeup", async (c) => {
    requireCalls(c);
    const call = findCall(c);
    const body = await c.json();
    if (!canSummarise(c)) throw forbidden("Your account can't ask for call write-ups.");
    if (!call.recording) throw conflict("There's no recording of this call to write up.");
    if (call.writeupStatus === "queued" || call.writeupStatus === "working")
      return { message: "Already writing it up." } satisfies MaybeMessage;
    const asked = body.language;
    // anything but a known code is written in English
    const language: Lang = SUMMARY_LANGS.includes(asked as Lang) ? (asked as Lang) : "en";
    call.writeupStatus = "queued";
    const who = fromName(c, call) || call.counterparty.name || call.counterparty.number || "the caller";
    c.app.scheduler.after(2_000, () => {
      if (call.writeupStatus !== "queued") return;
      call.writeupStatus = "working";
      c.emit("calls");
    });
    c.app.scheduler.after(6_000, () => {
      const words = WRITEUPS[language](who);
      call.summary = { text: words.text, actionItems: [words.action], language };
      call.writeupStatus = "done";
      c.emit("calls");
    });
    return { message: "Writing it up. It takes about as long as the call did." } satisfies MaybeMessage;
  });

  r.tenant.post("/calls/:id/flag", async (c) => {
    requireCalls(c);
    const call = findCall(c);
    const body = await c.json();
    if (!canFlag(c)) throw forbidden("Your account can't flag calls for review.");
    const note = text(body, "note", "The review note", { optional: true, max: 280 }) ?? "";
    const already = call.flaggedAt !== null;
    call.flaggedAt ??= new Date(c.now).toISOString();
    call.flagNote = note;
    c.emit("calls");
    return {
      message: already ? "The review note is saved." : "Flagged for review.",
    } satisfies MaybeMessage;
  });

  r.tenant.delete("/calls/:id/flag", (c) => {
    requireCalls(c);
    const call = findCall(c);
    if (!canFlag(c)) throw forbidden("Your account can't change call flags.");
    if (call.flaggedAt === null) throw conflict("This call isn't flagged.");
    call.flaggedAt = null;
    call.flagNote = "";
    c.emit("calls");
    return { message: "The flag is cleared." } satisfies MaybeMessage;
  });
}
