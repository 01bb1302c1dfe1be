// Messages as the service sends them, for the tests of this folder.
import type { VoicemailRow } from "../../api/voicemail";

export const message = (over: Partial<VoicemailRow> = {}): VoicemailRow => ({
  id: "v1",
  caller_name: "Dana Reyes",
  caller_number: "+12395550142",
  for_person: "Sam Ortiz",
  mailbox: "204",
  occurred_at: "2025-03-01T15:04:00Z",
  duration_secs: 31,
  heard: false,
  has_audio: true,
  transcript: null,
  transcript_status: null,
  can_delete: true,
  ...over,
});
