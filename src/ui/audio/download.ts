import { downloadName } from "../files";

/** The extension a recording is named with before the shared rule makes it agree with the bytes. */
export function audioExtension(mediaType: string | null | undefined): "mp3" | "wav" {
  return (mediaType ?? "").toLowerCase().includes("mpeg") ? "mp3" : "wav";
}

/**
 * The local calendar date of a moment as YYYY-MM-DD, empty when it cannot be read. A call at 9 pm
 * in the evening west of UTC belongs to that evening's date, not to the next day's UTC date.
 */
export function localDate(iso: string | null | undefined): string {
  const t = iso ? Date.parse(iso) : NaN;
  if (Number.isNaN(t)) return "";
  const d = new Date(t);
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

/**
 * A recording's file name: the given (already safe) parts and the local date joined by hyphens,
 * passed through the one rule for every name that reaches the disk.
 */
export function recordingFileName(parts: string[], at: string | null | undefined, mediaType: string): string {
  const stem = [...parts, localDate(at)].filter((p) => p !== "").join("-");
  return downloadName(`${stem}.${audioExtension(mediaType)}`, mediaType);
}
