import type { DeskClient, DelResult } from "./client";
import { api, withQuery } from "./routes";

export interface VoicemailRow {
  id: string;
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

export const getVoicemails = (client: DeskClient, tenant: string) =>
  client.get<VoicemailsResponse>(api`/t/${tenant}/voicemails`);

/** The message's audio, held in memory by whoever asked. */
export const getVoicemailAudio = (client: DeskClient, tenant: string, id: string) =>
  client.getBlob(withQuery(api`/t/${tenant}/voicemails/${id}/audio`, { format: "mp3" }), "audio/*");

export const markVoicemail = (client: DeskClient, tenant: string, id: string, heard: boolean) =>
  client.post<VoicemailHeardResponse>(api`/t/${tenant}/voicemails/${id}/heard`, { heard });

export const deleteVoicemail = (client: DeskClient, tenant: string, id: string): Promise<DelResult> =>
  client.del(api`/t/${tenant}/voicemails/${id}`);
