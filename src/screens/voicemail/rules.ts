/** Voicemail's rules: who left a message, whose mailbox it is in, its transcript and the heard marks. */
import type { VoicemailRow } from "../../api/voicemail";
import { looksLikeNumber } from "../../ui/format";
import { phone } from "../../ui/format";

const filled = (s: string | null | undefined): s is string => typeof s === "string" && s.trim() !== "";

/** A message is named when its caller's name is a name, not a number written where a name goes. */
export function isNamedMessage(row: Pick<VoicemailRow, "caller_name">): boolean {
  return filled(row.caller_name) && !looksLikeNumber(row.caller_name);
}

export function callerLabel(row: Pick<VoicemailRow, "caller_name" | "caller_number">): string {
  if (isNamedMessage(row)) return row.caller_name!.trim();
  if (filled(row.caller_number)) return phone(row.caller_number);
  if (filled(row.caller_name)) return phone(row.caller_name);
  return "Unknown caller";
}

export function mailboxLabel(row: Pick<VoicemailRow, "for_person" | "mailbox">): string {
  return filled(row.for_person) ? row.for_person.trim() : `Mailbox ${row.mailbox ?? ""}`.trim();
}

export interface TranscriptNote {
  text: string;
  /** A true transcript, with the caution under it; otherwise a note on why there is none. */
  isTranscript: boolean;
}

export const TRANSCRIPT_CAUTION = "Automatic, may contain mistakes.";

export function transcriptNote(
  row: Pick<VoicemailRow, "transcript" | "transcript_status" | "has_audio">,
): TranscriptNote {
  if (filled(row.transcript)) return { text: row.transcript.trim(), isTranscript: true };
  const note = (text: string) => ({ text, isTranscript: false });
  switch (row.transcript_status) {
    case "empty":
      return note("No words could be made out in this message.");
    case "failed":
      return note("The transcript could not be made for this message.");
    case "off":
      return note("Not transcribed: transcription was not running when this message arrived.");
  }
  if (!row.has_audio) return note("Not transcribed: there is no recording to transcribe.");
  return note(
    "Not transcribed. This message arrived before transcription was turned on for its box, so it has none.",
  );
}

export interface VoicemailList {
  rows: VoicemailRow[];
  unheard: number;
}

/** A mark shown at once, before the service answers: the count moves by one and never below 0. */
export function markHeardLocally(list: VoicemailList, id: string, heard: boolean): VoicemailList {
  const row = list.rows.find((r) => r.id === id);
  if (!row || row.heard === heard) return list;
  return {
    rows: list.rows.map((r) => (r.id === id ? { ...r, heard } : r)),
    unheard: Math.max(0, list.unheard + (heard ? -1 : 1)),
  };
}

/** The list without the messages the service deleted, the count lowered for each that was new. */
export function removeDeleted(list: VoicemailList, ids: ReadonlySet<string>): VoicemailList {
  const gone = list.rows.filter((r) => ids.has(r.id));
  return {
    rows: list.rows.filter((r) => !ids.has(r.id)),
    unheard: Math.max(0, list.unheard - gone.filter((r) => !r.heard).length),
  };
}

export function deleteQuestion(deletable: number, kept: number): string {
  const ask = `Delete ${deletable} ${deletable === 1 ? "message" : "messages"} for good?`;
  return kept > 0 ? `${ask} ${kept} you can't delete will stay.` : ask;
}

/** The words after the number in the bulk bar: "1 message selected", "3 messages selected". */
export function selectedNoun(n: number): string {
  return n === 1 ? "message selected" : "messages selected";
}

/** The row list's second line. */
export function secondLine(row: VoicemailRow, business: boolean): string {
  if (filled(row.transcript)) return row.transcript.trim();
  if (business) return `For ${mailboxLabel(row)}`;
  return row.has_audio ? "Voicemail" : "Audio on its way";
}

export type VoicemailFilter = "all" | "new";

export function applyFilter(rows: VoicemailRow[], filter: VoicemailFilter): VoicemailRow[] {
  return filter === "new" ? rows.filter((r) => !r.heard) : rows;
}

export function emptyText(filter: VoicemailFilter, business: boolean): string {
  if (filter === "new") return "No new messages.";
  return business ? "Messages left in any mailbox appear here." : "Messages left for you appear here.";
}

export function voicemailSearch(row: VoicemailRow): (string | null)[] {
  return [callerLabel(row), row.caller_number, row.transcript, row.for_person, row.mailbox];
}

const timeOf = (iso: string) => {
  const t = Date.parse(iso);
  return Number.isNaN(t) ? null : t;
};

export const VOICEMAIL_SORT: Record<string, (row: VoicemailRow) => string | number | null> = {
  from: (r) => callerLabel(r).toLocaleLowerCase(),
  mailbox: (r) => mailboxLabel(r).toLocaleLowerCase(),
  length: (r) => r.duration_secs,
  when: (r) => timeOf(r.occurred_at),
};
