import { initials } from "./format";

export type AvatarTone = "c0" | "c1" | "c2" | "c3" | "c4" | "c5" | "c6" | "c7" | "c8" | "c9" | "neutral";
export type AvatarSize = "sm" | "md" | "lg";

/** 32-bit FNV-1a over UTF-16 code units. */
export function fnv1a(text: string): number {
  let h = 2166136261;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 16777619) >>> 0;
  }
  return h >>> 0;
}

/**
 * The avatar colour for a seed: the same hash and ten hues as the web console and the phone apps,
 * so a person wears the same colour everywhere.
 */
export function avatarTone(seed: string | null | undefined): AvatarTone {
  const s = (seed ?? "").trim().toLowerCase();
  return s ? (`c${fnv1a(s) % 10}` as AvatarTone) : "neutral";
}

/** Decoration: the name is always written beside it, so screen readers skip it. */
export function Avatar({
  name,
  seed,
  size = "md",
}: {
  name: string;
  seed?: string | null;
  size?: AvatarSize;
}) {
  const tone = avatarTone(seed?.trim() ? seed : name);
  return (
    <span className={`avatar avatar-${size} av-${tone}`} aria-hidden="true">
      {initials(name)}
    </span>
  );
}
