/**
 * The answers of the call history routes. Type-only and free of imports, so the stand-in service
 * answers with `satisfies` these very types and the compiler checks both sides of the contract.
 */

/** Which calls `GET /calls` lists. */
export type CallShow = "all" | "unanswered" | "message_left" | "recorded" | "flagged";
/** From when `GET /calls` lists them. */
export type CallRange = "all" | "today" | "7d" | "30d";

/** How the service classified a call. Every word here is decided by the service, never inferred. */
export interface CallClassification {
  direction_label: string;
  outcome_label: string;
  outcome_tone: string;
  note: string | null;
  /** `in`, `forwarded`, `internal` or another word. */
  arrow: string;
  /** `answered`, `unanswered` or another word. */
  human_answer: string;
  /** `message_left` when the caller left a message. */
  voicemail?: string | null;
  received: boolean;
  /** `legacy_unclassified` for an older record. */
  evidence?: string | null;
  conversation_seconds: number | null;
}

export interface Toned {
  label: string;
  tone: string;
}

export interface CallRow {
  id: string;
  from_name: string | null;
  from_number: string | null;
  to_number: string | null;
  started_at: string;
  duration: number | null;
  classification: CallClassification;
  outcome?: Toned | null;
  answered_by?: { who: string; device?: string | null } | null;
  person?: string | null;
  ai?: { name: string; state: string } | null;
  reached?: string | null;
  flagged: boolean;
  recorded: boolean;
  playable: boolean;
  recording_secs: number | null;
  call_back?: string | null;
  sentiment?: Toned | null;
  summary?: string | null;
  language?: string | null;
}

export interface CallsResponse {
  calls: CallRow[];
  /** "own" for a person who sees only their own calls; anything else is the business's history. */
  scope: string;
  totals?: Record<string, string>;
  can_flag: boolean;
  can_summarise: boolean;
  can_call: boolean;
  can_download_recordings: boolean;
}

export interface RouteStop {
  title: string;
  detail?: string | null;
  status: string;
}

export interface CallDetailResponse {
  id: string;
  started_at: string | null;
  duration: number | null;
  from_name: string | null;
  from_number: string | null;
  to_number: string | null;
  counterparty: { number: string | null; name: string | null };
  classification: CallClassification;
  call_back?: string | null;
  can_call: boolean;
  can_flag: boolean;
  flagged_at: string | null;
  flag_note: string | null;
  can_summarise: boolean;
  writeup_status?: string | null;
  ai_summary: { text: string; action_items?: string[] | null } | null;
  recording: { seconds: number | null } | null;
  recording_absence: { title: string; detail: string } | null;
  can_play_recording: boolean;
  sentiment: Toned | null;
  sentiment_curve: number[] | null;
  ai_fields?: { label: string; value: string }[] | null;
  captured_by?: string | null;
  route: RouteStop[] | null;
  route_unavailable_reason?: string | null;
  transcript: string | null;
}

/** A write's answer; the sentence, when there is one, is shown unchanged. */
export interface MaybeMessage {
  message?: string | null;
}
