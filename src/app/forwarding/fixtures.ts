// Business forwarding as the service sends it, for the banner's and the Forwarding area's tests.
import type { ForwardingNow, ForwardingResponse } from "../../api/forwarding";

export const HOUR = 3600_000;

export const NUMBERS: ForwardingResponse["numbers"] = [
  { e164: "+12395550100", forwardable: true, label: "Main line", why_not: null },
  { e164: "+12395550103", forwardable: true, label: null, why_not: null },
  {
    e164: "+12395550109",
    forwardable: false,
    label: "Office fax",
    why_not: "A fax line carries faxes: forwarded to a phone they would be lost.",
  },
];

export const SAVED: ForwardingResponse["destinations"] = [
  { id: "fd-answering", name: "Coastal Answering Service", e164: "+18005550199" },
  { id: "fd-olivia", name: "Olivia's cell", e164: "+12395550190" },
];

export const forwardingTo = (over: Partial<ForwardingNow> = {}): ForwardingNow => ({
  to: "+18005550199",
  name: "Coastal Answering Service",
  since: "2026-01-15T14:00:00.000Z",
  until: null,
  verified_at: "2026-01-15T14:00:05.000Z",
  ...over,
});

export const forwardingAnswer = (over: Partial<ForwardingResponse> = {}): ForwardingResponse => ({
  state: "off",
  forwarding: null,
  numbers: NUMBERS,
  destinations: SAVED,
  can_change: true,
  ...over,
});
