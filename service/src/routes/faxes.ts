import type { TenantCtx } from "../context.js";
import { readMultipart } from "../http/body.js";
import { HttpError, badRequest, conflict, forbidden, notFound } from "../http/errors.js";
import { bytes } from "../http/reply.js";
import type { Routes } from "../http/routes.js";
import { contactForNumber, contactName } from "../model/contacts.js";
import { displayNumber, tail10, toE164 } from "../model/numbers.js";
import { safeName, sniff, stage, theFile } from "../model/uploads.js";
import { FAX_LINES } from "../seed/faxes.js";
import { iso, newId } from "../state/store.js";
import type { Fax } from "../state/types.js";

export const FAX_MAX_BYTES = 20_000_000;
/** When the phone system starts dialling, and when it reports the outcome. */
export const FAX_MS = { sending: 2_000, done: 6_000 };

/** Machines that never pick up in the demo: any number ending in 99 is busy. */
const busyLine = (e164: string) => tail10(e164).endsWith("99");

const faxNumbers = (c: TenantCtx) => (FAX_LINES[c.tenant.id] ? [FAX_LINES[c.tenant.id].e164] : []);

function findFax(c: TenantCtx): Fax {
  const fax = c.biz.faxes.find((f) => f.id === c.params.id);
  if (!fax) throw notFound("That fax is not on this account.");
  return fax;
}

const hasPages = (fax: Fax) => fax.pageText !== null || fax.uploadId !== null;

/** Pages counted from the PDF's page objects; at least one. */
function pageCount(pdf: Buffer): number {
  const matches = pdf.toString("latin1").match(/\/Type\s*\/Page(?![s\w])/g);
  return Math.max(1, matches?.length ?? 0);
}

/** Dials, then reports: sent, or failed with the machine's reason. */
function transmit(c: TenantCtx, fax: Fax): void {
  const biz = c.biz;
  c.app.scheduler.after(FAX_MS.sending, () => {
    if (fax.status !== "queued") return;
    fax.status = "sending";
    c.emit("faxes");
  });
  c.app.scheduler.after(FAX_MS.done, () => {
    if (fax.status !== "sending" || !biz.faxes.includes(fax)) return;
    if (busyLine(fax.toE164)) {
      fax.status = "failed";
      fax.error = "The line was busy on every try.";
    } else {
      fax.status = "sent";
    }
    c.emit("faxes");
  });
}

export function registerFaxes(r: Routes): void {
  r.tenant.get("/faxes", (c) => {
    c.require("faxes.view");
    const line = FAX_LINES[c.tenant.id];
    const contactNames: Record<string, string> = {};
    const faxes = [...c.biz.faxes]
      .sort((a, b) => b.occurredAt.localeCompare(a.occurredAt))
      .map((f) => {
        const other = f.direction === "in" ? f.fromE164 : f.toE164;
        const contact = contactForNumber(c.biz, other, c.user.id);
        if (contact && tail10(other).length === 10) contactNames[tail10(other)] = contactName(contact);
        return {
          id: f.id,
          direction: f.direction,
          status: f.status,
          from_e164: f.fromE164,
          to_e164: f.toE164,
          pages: f.pages || null,
          file_name: hasPages(f) ? f.fileName : null,
          error: f.error,
          occurred_at: f.occurredAt,
        };
      });
    const canSend = c.can("faxes.send");
    return {
      faxes,
      can_send: canSend,
      numbers: canSend ? faxNumbers(c) : [],
      line_names: line ? { [line.e164]: line.name } : {},
      contact_names: contactNames,
    };
  });

  r.tenant.get("/faxes/:id/pdf", (c) => {
    c.require("faxes.view");
    const fax = findFax(c);
    let pdf: Buffer | null = null;
    if (fax.uploadId) pdf = c.app.state.uploads.get(fax.uploadId)?.bytes ?? null;
    else if (fax.pageText) {
      pdf = c.app.media.pdf(
        fax.pageText.map(([heading, ...lines]) => ({ heading, lines })),
        fax.fileName,
      );
    }
    if (!pdf) {
      throw new HttpError(
        410,
        "gone",
        "The pages of this fax are no longer on file. Faxes are kept for 30 days.",
      );
    }
    if (fax.direction === "in" && !fax.opened) {
      fax.opened = true;
      c.emit("faxes");
    }
    return bytes(pdf, "application/pdf", {
      "Content-Disposition": `inline; filename*=UTF-8''${encodeURIComponent(fax.fileName)}`,
    });
  });

  r.tenant.post("/faxes/send", async (c) => {
    c.require("faxes.view");
    if (!c.can("faxes.send")) throw forbidden("Sending faxes needs permission an owner here can grant.");
    const form = await readMultipart(c.req, FAX_MAX_BYTES + 200_000);
    const typed = (form.fields.to ?? "").trim();
    if (!typed) throw badRequest("Type the fax number to send to.", { field: "to" });
    const to = toE164(typed.slice(0, 40));
    if (!to)
      throw badRequest(
        `“${typed.slice(0, 40)}” is not a fax number that can be dialled. Include the area code.`,
        { field: "to" },
      );
    const from = toE164((form.fields.from ?? "").trim().slice(0, 40));
    if (!from || !faxNumbers(c).includes(from)) {
      throw badRequest("Send from one of this business's fax numbers.", { field: "from" });
    }
    if (tail10(to) === tail10(from) || c.biz.forwarding.numbers.some((n) => tail10(n.e164) === tail10(to))) {
      throw badRequest("That is one of this business's own numbers. Type the other machine's number.", {
        field: "to",
      });
    }
    const file = theFile(form.files);
    if (file.bytes.length > FAX_MAX_BYTES)
      throw new HttpError(413, "too_large", "That PDF is larger than 20 MB.");
    if (sniff(file.bytes) !== "application/pdf") {
      throw new HttpError(415, "unsupported_media_type", "A fax is sent from a PDF file. Choose a PDF.");
    }
    const name = safeName(file.fileName, "fax.pdf");
    const upload = stage(c, name, "application/pdf", file.bytes);
    const fax: Fax = {
      id: newId(c.app.state, "fx"),
      direction: "out",
      status: "queued",
      fromE164: from,
      toE164: to,
      pages: pageCount(file.bytes),
      fileName: name,
      error: null,
      occurredAt: iso(c.now),
      pageText: null,
      uploadId: upload.id,
      opened: true,
      resent: false,
    };
    c.biz.faxes.push(fax);
    c.emit("faxes");
    transmit(c, fax);
    return {
      message: `Your fax to ${displayNumber(to)} is queued. It goes out in a moment, and its status shows here.`,
    };
  });

  r.tenant.post("/faxes/:id/resend", async (c) => {
    c.require("faxes.view");
    if (!c.can("faxes.send")) throw forbidden("Sending faxes needs permission an owner here can grant.");
    await c.json();
    const original = findFax(c);
    if (original.direction !== "out" || original.status !== "failed") {
      throw conflict("Only a fax that was sent from here and failed can be sent again.");
    }
    if (!hasPages(original)) {
      throw new HttpError(
        410,
        "gone",
        "The pages of this fax are no longer on file, so it can't be sent again.",
      );
    }
    const fax: Fax = {
      ...original,
      id: newId(c.app.state, "fx"),
      status: "queued",
      error: null,
      occurredAt: iso(c.now),
      pageText: original.pageText ? original.pageText.map((p) => [...p]) : null,
      resent: false,
    };
    original.resent = true;
    c.biz.faxes.push(fax);
    c.emit("faxes");
    transmit(c, fax);
    return { message: `Sent again as a new fax to ${displayNumber(fax.toE164)}.` };
  });
}
