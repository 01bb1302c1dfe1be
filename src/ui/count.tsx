/** Empty (nothing drawn) unless a finite number above 0; "99+" above 99. */
export function countText(n: unknown): string {
  if (typeof n !== "number" || !Number.isFinite(n) || n <= 0) return "";
  if (n > 99) return "99+";
  const whole = Math.floor(n);
  return whole > 0 ? String(whole) : "";
}

/**
 * `danger` (red, the default) is for a count that opening the thing clears; `warn` (yellow) for one
 * it does not, because a red badge that stays red after everything was read stops being trusted.
 */
export type CountTone = "danger" | "warn";

export function CountBadge({
  n,
  label,
  small = false,
  tone = "danger",
}: {
  n: unknown;
  label?: string;
  small?: boolean;
  tone?: CountTone;
}) {
  const text = countText(n);
  if (!text) return null;
  return (
    <span className={`count count-${tone}${small ? " count-sm" : ""}`}>
      <span aria-hidden="true">{text}</span>
      <span className="sr-only">{label ?? `${text} new`}</span>
    </span>
  );
}
