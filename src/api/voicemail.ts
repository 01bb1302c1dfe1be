import type { DeskClient } from "./client";
import { api, withQuery } from "./routes";
import type { VoicemailHeardResponse, VoicemailsResponse } from "./shapes/voicemail";

export type { VoicemailRow, VoicemailsResponse } from "./shapes/voicemail";

export const getVoicemails = (client: DeskClient, tenant: string, signal?: AbortSignal) =>
  client.get<VoicemailsResponse>(api`/t/${tenant}/voicemails`, { signal });

/** The message's audio, held in memory by whoever asked. */
export const getVoicemailAudio = (client: DeskClient, tenant: string, id: string) =>
  client.getBlob(withQuery(api`/t/${tenant}/voicemails/${id}/audio`, { format: "mp3" }), "audio/*");

export const markVoicemail = (client: DeskClient, tenant: string, id: string, heard: boolean) =>
  client.post<VoicemailHeardResponse>(api`/t/${tenant}/voicemails/${id}/heard`, { heard });

export const deleteVoicemail = (client: DeskClient, tenant: string, id: string) =>
  client.del<{ message?: string | null } | null>(api`/t/${tenant}/voicemails/${id}`);
