/**
 * The answers of the voicemail routes. Type-only and free of imports, so the stand-in service
 * answers with `satisfies` these very types and the compiler checks both sides of the contract.
 */

export interface VoicemailRow {
  id: string;
  /** The call the message was left on. */
  call_id?: string | null;
  caller_name: string | null;
  caller_number: string | null;
  for_person: string | null;
  mailbox: string | null;
  occurred_at: string;
  duration_secs: number | null;
  heard: boolean;
  has_audio: boolean;
  transcript: string | null;
  /** Why there is no transcript: `empty`, `failed`, `off` or another value. */
  transcript_status: string | null;
  can_delete: boolean;
}

export interface VoicemailsResponse {
  voicemails: VoicemailRow[];
  unheard: number;
  /** `business` for every mailbox; anything else is the person's own. */
  scope: string;
}

export interface VoicemailHeardResponse {
  unheard: number;
}
