/**
 * Every file name that reaches the disk passes through here: names come from the service and from
 * people, and a name must never pick a folder, a device or a misleading extension.
 */

/** A title made safe for a file name: letters, digits, underscore, hyphen; blanks become hyphens. */
export function fileSafe(title: string | null | undefined): string {
  const cut = (title ?? "")
    .replace(/[^\p{L}\p{N}_\- ]/gu, "")
    .trim()
    .replace(/\s+/g, "-");
  return Array.from(cut).slice(0, 60).join("") || "call";
}

/** The extension a media type is saved under, and the others that also agree with it. */
const EXTENSIONS: Record<string, readonly string[]> = {
  "audio/mpeg": ["mp3"],
  "audio/mp3": ["mp3"],
  "audio/wav": ["wav", "wave"],
  "audio/x-wav": ["wav", "wave"],
  "audio/wave": ["wav", "wave"],
  "audio/vnd.wave": ["wav", "wave"],
  "audio/ogg": ["ogg", "oga", "opus"],
  "audio/webm": ["weba", "webm"],
  "audio/mp4": ["m4a", "mp4"],
  "audio/aac": ["aac"],
  "application/pdf": ["pdf"],
  "text/csv": ["csv"],
  "text/plain": ["txt"],
  "application/json": ["json"],
  "application/zip": ["zip"],
  "image/png": ["png"],
  "image/jpeg": ["jpg", "jpeg"],
  "image/gif": ["gif"],
  "image/webp": ["webp"],
  "image/tiff": ["tif", "tiff"],
  "image/heic": ["heic"],
  "image/svg+xml": ["svg"],
  "video/mp4": ["mp4"],
};

const KNOWN_EXTENSIONS = new Set(Object.values(EXTENSIONS).flat());

/** File-system separators, characters Windows refuses, control characters, and bidirectional
 * overrides that could make "gpj.exe" read as "exe.jpg". */
// eslint-disable-next-line no-control-regex
const UNSAFE = /[<>:"/\\|?*\u0000-\u001f\u007f\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;
const RESERVED = /^(con|prn|aux|nul|com[1-9]|lpt[1-9])$/i;

export const NAME_CAP = 120;
const FALLBACK = "download";

const trimEnds = (s: string) => s.replace(/^[\s.]+|[\s.]+$/g, "");

/**
 * A file name safe on every desktop: unsafe characters replaced, no leading or trailing dots or
 * blanks, no reserved device name, at most `NAME_CAP` characters, and an extension that agrees with
 * the media type when that type is known.
 */
export function downloadName(name: string | null | undefined, mediaType?: string | null): string {
  let base = trimEnds((name ?? "").replace(UNSAFE, "_"));
  const type = (mediaType ?? "").split(";")[0].trim().toLowerCase();
  const wanted = EXTENSIONS[type];

  let ext = "";
  const dot = base.lastIndexOf(".");
  const current = dot > 0 ? base.slice(dot + 1).toLowerCase() : "";
  if (wanted) {
    if (wanted.includes(current)) {
      ext = current;
      base = base.slice(0, dot);
    } else {
      ext = wanted[0];
      // An extension of another known type is replaced; anything else after a dot is part of the name.
      if (KNOWN_EXTENSIONS.has(current)) base = base.slice(0, dot);
    }
  } else if (dot > 0 && current.length > 0 && current.length <= 8 && !/\s/.test(current)) {
    ext = current;
    base = base.slice(0, dot);
  }

  base = trimEnds(base) || FALLBACK;
  // Windows treats these as devices whatever follows the first dot.
  if (RESERVED.test(base.split(".")[0].trim())) base = `_${base}`;

  const room = NAME_CAP - (ext ? ext.length + 1 : 0);
  base = trimEnds(Array.from(base).slice(0, room).join("")) || FALLBACK;
  return ext ? `${base}.${ext}` : base;
}

export const RELEASE_AFTER_MS = 1000;

/**
 * Saves bytes the window holds through the web view's download, under a safe name. This is the only
 * way anything of the application reaches the disk.
 */
export function saveBlob(bytes: Blob, fileName: string): void {
  const url = URL.createObjectURL(bytes);
  const a = document.createElement("a");
  a.href = url;
  a.download = downloadName(fileName, bytes.type);
  a.rel = "noopener";
  a.style.display = "none";
  document.body.append(a);
  try {
    a.click();
  } finally {
    a.remove();
    // Releasing at once can cancel the download before the web view has read the bytes.
    setTimeout(() => URL.revokeObjectURL(url), RELEASE_AFTER_MS);
  }
}
