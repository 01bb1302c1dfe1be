import type { TenantCtx } from "../context.js";
import { HttpError, badRequest } from "../http/errors.js";
import type { FormFile } from "../http/body.js";
import { newId } from "../state/store.js";
import type { State, Upload } from "../state/types.js";

/** An upload nobody sent is dropped after this long. */
export const UPLOAD_TTL_MS = 60 * 60_000;
/** Staged uploads one account may hold at once, and bytes waiting across everybody. */
const MAX_STAGED = 40;
const MAX_WAITING_BYTES = 300_000_000;

/** What the bytes really are, from their first bytes; the name and the declared type are the
 * sender's claims and are checked against this. */
export function sniff(bytes: Buffer): string | null {
  const head = (n: number) => bytes.subarray(0, n);
  if (head(8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]))) return "image/png";
  if (bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff) return "image/jpeg";
  if (/^GIF8[79]a$/.test(head(6).toString("latin1"))) return "image/gif";
  if (head(4).toString("latin1") === "RIFF" && bytes.subarray(8, 12).toString("latin1") === "WEBP") {
    return "image/webp";
  }
  if (head(5).toString("latin1") === "%PDF-") return "application/pdf";
  if (head(4).equals(Buffer.from([0x50, 0x4b, 0x03, 0x04]))) return "application/zip";
  return null;
}

/** Plain text: valid UTF-8 with no NUL or other binary control bytes. */
export function looksLikeText(bytes: Buffer): boolean {
  if (bytes.includes(0)) return false;
  try {
    new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return false;
  }
  // tab, line feed, form feed and carriage return are text; the other C0 controls are not
  return !bytes.subarray(0, 4096).some((b) => b < 0x20 && ![0x09, 0x0a, 0x0c, 0x0d].includes(b));
}

/** A file name safe to hand back: its last path part, no control or path characters, at most 120. */
export function safeName(name: string, fallback: string): string {
  const last = name.split(/[\\/]/).pop() ?? "";
  const clean = [...last]
    .filter((ch) => ch.charCodeAt(0) >= 0x20 && ch.charCodeAt(0) !== 0x7f && !'<>:"|?*'.includes(ch))
    .join("")
    .trim()
    .slice(-120);
  return clean && !/^\.+$/.test(clean) ? clean : fallback;
}

export function extensionOf(name: string): string {
  const m = /\.([A-Za-z0-9]{1,8})$/.exec(name);
  return m ? m[1].toLowerCase() : "";
}

/** The one file of a multipart form, under the field `file`. */
export function theFile(files: FormFile[]): FormFile {
  const file = files.find((f) => f.field === "file");
  if (!file)
    throw badRequest("The form has no file in it. Send it in the field named file.", { field: "file" });
  if (file.bytes.length === 0) throw badRequest("That file is empty.", { field: "file" });
  return file;
}

/** Uploads this account has staged and not yet sent with anything. */
export function isStaged(state: State, upload: Upload): boolean {
  for (const biz of state.businesses.values()) {
    if (biz.textMessages.some((m) => m.media.some((x) => x.file === upload.id))) return false;
    if (biz.chatMessages.some((m) => m.media.some((x) => x.uploadId === upload.id))) return false;
    if (biz.faxes.some((f) => f.uploadId === upload.id)) return false;
  }
  return true;
}

/** Keeps an upload until it is sent, or for an hour. */
export function stage(c: TenantCtx, name: string, type: string, bytes: Buffer): Upload {
  const state = c.app.state;
  const waiting = [...state.uploads.values()].filter((u) => isStaged(state, u));
  const mine = waiting.filter((u) => u.ownerUserId === c.user.id);
  if (waiting.reduce((sum, u) => sum + u.size, bytes.length) > MAX_WAITING_BYTES) {
    throw new HttpError(
      503,
      "busy",
      "The service is holding too many files waiting to be sent. Try again in a few minutes.",
    );
  }
  if (mine.length >= MAX_STAGED) {
    throw new HttpError(
      429,
      "too_many_uploads",
      "You have many files waiting to be sent. Send or remove some first.",
    );
  }
  const upload: Upload = {
    id: newId(state, "up"),
    ownerUserId: c.user.id,
    name,
    type,
    size: bytes.length,
    bytes,
    createdAt: c.now,
  };
  state.uploads.set(upload.id, upload);
  c.app.scheduler.after(UPLOAD_TTL_MS, () => {
    if (state.uploads.get(upload.id) === upload && isStaged(state, upload)) state.uploads.delete(upload.id);
  });
  return upload;
}

/** A staged upload of this account, or a refusal naming the file. */
export function ownStaged(c: TenantCtx, id: string): Upload {
  const upload = c.app.state.uploads.get(id);
  if (!upload || upload.ownerUserId !== c.user.id || !isStaged(c.app.state, upload)) {
    throw badRequest("An attachment is no longer waiting to be sent. Attach it again.", { field: "uploads" });
  }
  return upload;
}
