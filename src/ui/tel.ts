/**
 * Telephone links from other programs. Forgiving about formatting, strict about content: digits,
 * one leading "+" and visual separators are accepted; anything else (an address, a script, a
 * parameter) is dropped or refused. A link is a suggestion, never an instruction to dial.
 */

/** What is sent (digits with an optional leading "+") and what the person is shown. */
export interface TelTarget {
  dial: string;
  display: string;
}

const SCHEME = /^(?:tel|callto):(?:\/\/)?/i;
const SEPARATORS = /[\s().-]/g;

export function parseTelLink(raw: unknown): TelTarget | null {
  if (typeof raw !== "string") return null;
  const link = raw.trim();
  const scheme = SCHEME.exec(link);
  if (!scheme) return null;
  let rest: string;
  try {
    rest = decodeURIComponent(link.slice(scheme[0].length));
  } catch {
    return null;
  }
  // An extension or a phone context is not part of the number; the handset can key an extension.
  rest = rest.split(/[;?#]/, 1)[0].trim();
  const plus = rest.startsWith("+");
  const digits = rest.replace(SEPARATORS, "").replace(/^\+/, "");
  if (!/^\d{3,15}$/.test(digits)) return null;
  const dial = (plus ? "+" : "") + digits;
  return { dial, display: displayNumber(dial) };
}

/**
 * North American numbers read as (555) 010-0199: ten digits written without a "+", or eleven
 * starting with 1. Anything else, a ten-digit number after a foreign "+" included, stays as written.
 */
export function displayNumber(dial: string): string {
  const plus = dial.startsWith("+");
  const digits = plus ? dial.slice(1) : dial;
  if (!/^\d+$/.test(digits)) return dial;
  const national = (digits.length === 11 && digits[0] === "1") || (digits.length === 10 && !plus);
  if (!national) return dial;
  const ten = digits.slice(-10);
  return `(${ten.slice(0, 3)}) ${ten.slice(3, 6)}-${ten.slice(6)}`;
}

/** The last ten digits once every non-digit is gone (fewer when there are fewer): one number, two spellings. */
export function tail10(number: string | null | undefined): string {
  return (number ?? "").replace(/\D/g, "").slice(-10);
}

/**
 * A North American number by the rule the readable form uses: ten digits written without a "+", or
 * eleven starting with 1. Only these may be matched by their last ten digits; +44 20 7946 0018 is
 * not (207) 946-0018.
 */
export function isNorthAmerican(number: string | null | undefined): boolean {
  const text = (number ?? "").trim();
  const plus = text.startsWith("+");
  if (!/^\+?[\d\s().-]+$/.test(text)) return false;
  const digits = text.replace(/\D/g, "");
  return (digits.length === 11 && digits[0] === "1") || (digits.length === 10 && !plus);
}
