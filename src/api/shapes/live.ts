/**
 * The answers of the live look's routes: Home's record, the counts, recent arrivals and the
 * Messaging counts. Type-only and free of imports, so the stand-in service answers with `satisfies`
 * these very types and the compiler checks both sides of the contract.
 */

/** What is waiting, as the home record lists it. */
export type NeedsKind =
  "message_in" | "message_failed" | "chat_unread" | "unanswered_call" | "voicemail" | "fax_in" | "fax_failed";

/** One waiting item of the home record's `needs` list. */
export interface NeedsItem {
  /** One of `NeedsKind`; a newer service may send a kind this window does not know. */
  kind: NeedsKind | (string & {});
  /** The item's id in its own area: a call, voicemail, fax or text message, or a Team Chat conversation. */
  id: string;
  /** A contact's name when the service knows one, else the number or words as recorded. */
  who: string;
  /** The far end's number, for texts. */
  number?: string | null;
  detail: string;
  /** When it happened; for a Team Chat item the time of its latest message. */
  at?: string | null;
}

/** A count the service may send as a number or as numeric text. */
export type Figure = number | string | null | undefined;

export interface HomeResponse {
  needs: NeedsItem[];
  /** "own" for a person who sees only their own calls; anything else means the business's. */
  calls_scope?: string;
  today?: { calls?: Figure; received?: Figure; unanswered?: Figure; message_left?: Figure } | null;
  phones?: { registered?: Figure; total?: Figure; not_checked_recently?: Figure; never_seen?: Figure } | null;
}

export interface BadgesResponse {
  /** The number for the tray. */
  total?: number;
  sms?: number;
  chat?: number;
  voicemail?: number;
  follow_ups?: { open?: number; mine?: number } | null;
  /** Which halves this person may see. */
  can?: { voicemail?: boolean; sms?: boolean; chat?: boolean } | null;
}

/** One recent text or Team Chat message, from the arrivals record. */
export interface Arrival {
  kind: "text" | "chat" | (string & {});
  /** The message id. */
  id: string;
  thread_id?: string | null;
  number?: string | null;
  who: string;
  detail: string;
  at?: string | null;
}

export interface IncomingResponse {
  items: Arrival[];
  /** The service's clock, so a computer whose clock is wrong cannot turn history into news. */
  now?: string | null;
  /** How far back the list reaches; 0 or absent means 120 000 ms. */
  window_ms?: number | null;
}

export interface AttentionRecord {
  /** Waiting conversations of both kinds, counted by the service in one unit. */
  total?: number;
  messages?: { waiting?: number } | null;
  chat?: { unread?: number; waiting?: number } | null;
}
