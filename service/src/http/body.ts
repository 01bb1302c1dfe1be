import type { IncomingMessage } from "node:http";
import { HttpError, badRequest } from "./errors.js";

export const JSON_LIMIT = 1_000_000;
export const UPLOAD_LIMIT = 12_000_000;

const tooLarge = () => new HttpError(413, "too_large", "That request is too large for the service to take.");

/** Reads the whole body, refusing it once it passes `limit` bytes (the rest is thrown away unread). */
export function readRaw(req: IncomingMessage, limit: number): Promise<Buffer> {
  const declared = Number(req.headers["content-length"]);
  if (Number.isFinite(declared) && declared > limit) {
    req.resume();
    return Promise.reject(tooLarge());
  }
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    let over = false;
    req.on("data", (chunk: Buffer) => {
      if (over) return;
      size += chunk.length;
      if (size > limit) {
        over = true;
        chunks.length = 0;
        reject(tooLarge());
        return;
      }
      chunks.push(chunk);
    });
    req.on("end", () => {
      if (!over) resolve(Buffer.concat(chunks));
    });
    req.on("error", (err) => {
      if (!over) reject(badRequest(`The request could not be read: ${err.message}`));
    });
  });
}

/** The JSON body as an object; an empty body counts as {}. */
export async function readJsonObject(
  req: IncomingMessage,
  limit = JSON_LIMIT,
): Promise<Record<string, unknown>> {
  const raw = await readRaw(req, limit);
  if (raw.length === 0 || raw.toString("utf8").trim() === "") return {};
  const type = String(req.headers["content-type"] ?? "")
    .split(";")[0]
    .trim()
    .toLowerCase();
  if (type && type !== "application/json" && !type.endsWith("+json")) {
    throw new HttpError(415, "unsupported_media_type", "Send the request body as JSON.");
  }
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw.toString("utf8"));
  } catch {
    throw new HttpError(400, "bad_json", "The request body is not valid JSON.");
  }
  if (parsed === null || typeof parsed !== "object" || Array.isArray(parsed)) {
    throw new HttpError(400, "bad_json", "The request body must be a JSON object.");
  }
  return parsed as Record<string, unknown>;
}

export interface FormFile {
  field: string;
  fileName: string;
  type: string;
  bytes: Buffer;
}

export interface FormData {
  fields: Record<string, string>;
  files: FormFile[];
}

/** A multipart/form-data body: its text fields and its files. */
export async function readMultipart(req: IncomingMessage, limit = UPLOAD_LIMIT): Promise<FormData> {
  const contentType = String(req.headers["content-type"] ?? "");
  const match = /^multipart\/form-data\s*;.*boundary=(?:"([^"]+)"|([^;\s]+))/i.exec(contentType);
  if (!match) {
    req.resume();
    throw new HttpError(415, "unsupported_media_type", "Send this as a multipart form with the file in it.");
  }
  const boundary = match[1] ?? match[2];
  const raw = await readRaw(req, limit);
  return parseMultipart(raw, boundary);
}

export function parseMultipart(raw: Buffer, boundary: string): FormData {
  const malformed = () => badRequest("The form in the request could not be read.");
  const delimiter = Buffer.from(`--${boundary}`);
  const form: FormData = { fields: {}, files: [] };
  let pos = raw.indexOf(delimiter);
  if (pos < 0) throw malformed();
  for (;;) {
    pos += delimiter.length;
    if (raw.subarray(pos, pos + 2).toString() === "--") return form;
    if (raw.subarray(pos, pos + 2).toString() !== "\r\n") throw malformed();
    pos += 2;
    const headerEnd = raw.indexOf("\r\n\r\n", pos);
    if (headerEnd < 0) throw malformed();
    const headers = raw.subarray(pos, headerEnd).toString("utf8").split("\r\n");
    const next = raw.indexOf(Buffer.concat([Buffer.from("\r\n"), delimiter]), headerEnd + 4);
    if (next < 0) throw malformed();
    const content = raw.subarray(headerEnd + 4, next);
    let name: string | null = null;
    let fileName: string | null = null;
    let type = "application/octet-stream";
    for (const line of headers) {
      const [key, ...rest] = line.split(":");
      const value = rest.join(":").trim();
      if (key.trim().toLowerCase() === "content-disposition") {
        name = /\bname="([^"]*)"/i.exec(value)?.[1] ?? null;
        fileName = /\bfilename="([^"]*)"/i.exec(value)?.[1] ?? null;
      } else if (key.trim().toLowerCase() === "content-type") {
        type = value.toLowerCase();
      }
    }
    if (name === null) throw malformed();
    if (fileName !== null) form.files.push({ field: name, fileName, type, bytes: Buffer.from(content) });
    else form.fields[name] = content.toString("utf8");
    pos = next + 2;
  }
}
