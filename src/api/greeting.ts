import type { DeskClient, RequestOptions } from "./client";
import { api } from "./routes";
import type { GreetingMode, VoicemailGreeting } from "./shapes/greeting";

export type { GreetingMode, GreetingState, VoicemailGreeting } from "./shapes/greeting";

export const getGreeting = (client: DeskClient, tenant: string, opts?: RequestOptions) =>
  client.get<VoicemailGreeting>(api`/t/${tenant}/greeting`, opts);

/** `text` is the trimmed words for own words, none for the standard greeting. */
export const putGreeting = (
  client: DeskClient,
  tenant: string,
  body: { mode: GreetingMode; text: string | null },
) => client.put<VoicemailGreeting>(api`/t/${tenant}/greeting`, body);

/** The words spoken in the business's voice, as MP3 bytes held in memory by whoever asked. */
export const previewGreeting = (client: DeskClient, tenant: string, text: string, opts?: RequestOptions) =>
  client.postBlob(api`/t/${tenant}/greeting/preview`, { text }, "audio/mpeg", opts);
