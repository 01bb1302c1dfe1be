/**
 * The answers of the forwarding routes: the business's emergency forwarding and the person's own.
 * Type-only and free of imports, so the stand-in service answers with `satisfies` these very types
 * and the compiler checks both sides of the contract.
 */

/**
 * `off`; `turning_on` (asked for, not confirmed: calls still ring here); `unconfirmed` (confirmed
 * once, nothing could check since). The service's word for in force is its own: any other value.
 */
export type ForwardingState = "off" | "turning_on" | "unconfirmed" | (string & {});

export interface ForwardingNow {
  /** E.164. */
  to: string;
  /** The destination's name; may be empty. */
  name: string;
  since: string;
  /** None: until somebody turns it off. */
  until: string | null;
  /** The last time the phone system confirmed it; none before the first confirmation. */
  verified_at: string | null;
}

export interface ForwardingNumber {
  e164: string;
  forwardable: boolean;
  label: string | null;
  /** Why a number cannot be forwarded, as a sentence. */
  why_not: string | null;
}

export interface ForwardingDestination {
  id: string;
  name: string;
  e164: string;
}

export interface ForwardingResponse {
  state: ForwardingState;
  forwarding: ForwardingNow | null;
  numbers: ForwardingNumber[];
  destinations: ForwardingDestination[];
  /** May turn forwarding on or off and edit the saved destinations. */
  can_change: boolean;
}

/** Every business-forwarding write answers one sentence for the success line. */
export interface ForwardingWriteResponse {
  message: string;
}

/** `applying`, `active`, `failed`; anything else means off. */
export type MyForwardingState = "applying" | "active" | "failed" | (string & {});

export interface MyForwardingResponse {
  state: MyForwardingState;
  /** What was asked for, which is not what is in force while `applying`. */
  enabled: boolean;
  /** E.164. */
  destination: string | null;
  extension: string;
  /** The service's sentence about a failure. */
  detail: string | null;
}
