import type { Device } from "../state/types.js";

export interface CatalogueModel {
  vendor: string;
  model: string;
  name: string;
  available: boolean;
  /** null: the count is not recorded, so the buttons can't be arranged */
  line_keys: number | null;
  expansion: boolean;
}

/** The makes and models the provisioning service knows. */
export const MODELS: CatalogueModel[] = [
  { vendor: "yealink", model: "T54W", name: "Yealink T54W", available: true, line_keys: 27, expansion: true },
  { vendor: "yealink", model: "T58W", name: "Yealink T58W", available: true, line_keys: 27, expansion: true },
  { vendor: "yealink", model: "T33G", name: "Yealink T33G", available: true, line_keys: 4, expansion: false },
  {
    vendor: "yealink",
    model: "T46S",
    name: "Yealink T46S",
    available: false,
    line_keys: 27,
    expansion: true,
  },
  { vendor: "poly", model: "VVX 450", name: "Poly VVX 450", available: true, line_keys: 12, expansion: true },
  { vendor: "poly", model: "VVX 250", name: "Poly VVX 250", available: true, line_keys: 4, expansion: false },
  { vendor: "poly", model: "CCX 400", name: "Poly CCX 400", available: true, line_keys: 0, expansion: false },
  {
    vendor: "grandstream",
    model: "GRP2614",
    name: "Grandstream GRP2614",
    available: true,
    line_keys: 80,
    expansion: true,
  },
  {
    vendor: "grandstream",
    model: "HT802",
    name: "Grandstream HT802 adapter",
    available: true,
    line_keys: null,
    expansion: false,
  },
  {
    vendor: "cisco",
    model: "SPA525G2",
    name: "Cisco SPA525G2",
    available: false,
    line_keys: 5,
    expansion: true,
  },
];

/** Makes whose provisioning service hands a factory-fresh phone its settings only with its serial. */
export const SERIAL_REQUIRED_FOR = ["poly"];

export const KINDS = [
  { kind: "desk_phone", label: "Desk phone", needs_mac: true },
  { kind: "softphone", label: "Computer app", needs_mac: false },
  { kind: "mobile_app", label: "Phone app", needs_mac: false },
] as const;

export const KEY_TYPES = [
  { type: "line", label: "Line key", hint: "This phone's own extension.", needs: "none" },
  { type: "speed_dial", label: "Speed dial", hint: "Dials a number with one press.", needs: "number" },
  {
    type: "blf",
    label: "Watch an extension",
    hint: "Lights while that extension is on a call; a press rings it.",
    needs: "extension",
  },
  {
    type: "transfer",
    label: "Transfer to",
    hint: "Sends the call in progress to a number.",
    needs: "number",
  },
  { type: "intercom", label: "Intercom", hint: "Speaks through another desk phone.", needs: "extension" },
  {
    type: "park",
    label: "Park slot",
    hint: "Parks a call on that slot; lights while one waits.",
    needs: "number",
  },
  { type: "voicemail", label: "Voicemail", hint: "Opens this phone's mailbox.", needs: "none" },
  {
    type: "dnd",
    label: "Do not disturb",
    hint: "Stops this phone ringing until pressed again.",
    needs: "none",
  },
] as const;

export const MERGE_NOTE =
  "Phones merge what they are sent with what they already hold, so a handset that stored a removed button can keep showing it until it is reset.";

export const findModel = (vendor: string, model: string) =>
  MODELS.find((m) => m.vendor === vendor.toLowerCase() && m.model === model);

export const capitalised = (word: string) => (word ? word[0].toUpperCase() + word.slice(1) : word);

export const phoneName = (d: Device) => d.label || d.model || "Phone";

/** The most buttons the editor offers on a phone's own face. */
export const MAX_POSITIONS = 60;

/** Why the buttons of a phone cannot be arranged, or null when they can. */
export function keysBlocked(d: Device): string | null {
  if (d.kind !== "desk_phone") return "Only a desk phone has programmable buttons.";
  if (!d.modelKnown || d.lineKeys === null) return "Buttons on this model can't be arranged from Velmaro.";
  if (d.lineKeys === 0) return "This model has no programmable buttons.";
  return null;
}

/** A desk phone's MAC written AA:BB:CC:DD:EE:FF, or null when it is not twelve hex digits. */
export function normaliseMac(value: string): string | null {
  const digits = value.replace(/[\s:.-]/g, "").toUpperCase();
  if (!/^[0-9A-F]{12}$/.test(digits)) return null;
  return digits.match(/../g)!.join(":");
}
