/** (239) 555-0142 for a North American number, anything else as it came. */
export function displayNumber(value: string): string {
  const digits = value.replace(/\D/g, "");
  const ten =
    digits.length === 11 && digits.startsWith("1")
      ? digits.slice(1)
      : digits.length === 10 && !value.startsWith("+")
        ? digits
        : null;
  if (ten) return `(${ten.slice(0, 3)}) ${ten.slice(3, 6)}-${ten.slice(6)}`;
  return value;
}

/** The last ten digits, the form numbers are matched by. */
export function tail10(value: string): string {
  return value.replace(/\D/g, "").slice(-10);
}

/** E.164 for a number as typed: ten digits are taken as North American; null when it cannot be read. */
export function toE164(value: string): string | null {
  const trimmed = value.trim();
  if (!/^[+\d\s().-]+$/.test(trimmed)) return null;
  const digits = trimmed.replace(/\D/g, "");
  if (trimmed.startsWith("+")) return digits.length >= 8 && digits.length <= 15 ? `+${digits}` : null;
  if (digits.length === 10) return `+1${digits}`;
  if (digits.length === 11 && digits.startsWith("1")) return `+${digits}`;
  return null;
}
