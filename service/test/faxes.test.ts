import { describe, expect, it } from "vitest";
import { makePdf } from "../src/media/pdf.js";
import { HARBOR, refusal, shape, serviceForFile } from "./helpers.js";
import { openEvents, waitFor } from "./wait.js";

const T = `/api/desk/v1/t/${HARBOR}`;

const s = serviceForFile();

type Obj = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any
const faxes = async (): Promise<Obj[]> =>
  (await s.h.call("GET", `${T}/faxes`, { token: s.owner })).body.faxes;
const pdf = makePdf(
  [{ heading: "Referral", lines: ["Please see the attached."] }, { lines: ["Page two"] }],
  "referral",
);

async function send(
  fields: Record<string, string>,
  file: { name: string; type: string; data: Buffer } | null,
) {
  const form = new FormData();
  for (const [k, v] of Object.entries(fields)) form.append(k, v);
  if (file) form.append("file", new Blob([new Uint8Array(file.data)], { type: file.type }), file.name);
  const res = await fetch(`${s.h.base}${T}/faxes/send`, {
    method: "POST",
    headers: { Authorization: `Bearer ${s.owner}` },
    body: form,
  });
  return { status: res.status, body: (await res.json()) as Obj };
}

describe("faxes", () => {
  it("lists faxes both ways, failed ones included, with the numbers to send from", async () => {
    const res = await s.h.call("GET", `${T}/faxes`, { token: s.owner });
    expect(res.status).toBe(200);
    shape(res.body, {
      faxes: "array",
      can_send: "boolean",
      numbers: "array",
      line_names: "object",
      contact_names: "object",
    });
    for (const f of res.body.faxes) {
      shape(f, {
        id: "string",
        direction: "string",
        status: "string",
        from_e164: "string",
        to_e164: "string",
        pages: "number|null",
        file_name: "string|null",
        error: "string|null",
        occurred_at: "string",
      });
    }
    expect(res.body.numbers).toEqual(["+12395550109"]);
    expect(res.body.faxes.some((f: Obj) => f.status === "failed" && f.error)).toBe(true);
    expect(res.body.contact_names["2395550164"]).toBe("Northside Insurance");
  });

  it("refuses a person without the fax grant", async () => {
    const res = await s.h.call("GET", `${T}/faxes`, { token: s.agent });
    expect(res.status).toBe(403);
    expect(refusal(res).code).toBe("permission_denied");
  });

  it("serves a fax's pages as a real PDF and opening them takes it out of Needs you", async () => {
    const unopened = (await faxes()).find(
      (f) => f.direction === "in" && f.file_name === "northside-claim-4471.pdf",
    )!;
    const needs = async () =>
      (await s.h.call("GET", `${T}/home`, { token: s.owner })).body.needs.some(
        (n: Obj) => n.id === unopened.id,
      );
    expect(await needs()).toBe(true);
    const res = await fetch(`${s.h.base}${T}/faxes/${unopened.id}/pdf`, {
      headers: { Authorization: `Bearer ${s.owner}`, Accept: "application/pdf" },
    });
    expect(res.headers.get("content-type")).toBe("application/pdf");
    const body = Buffer.from(await res.arrayBuffer()).toString("latin1");
    expect(body.startsWith("%PDF-")).toBe(true);
    expect(body.trimEnd().endsWith("%%EOF")).toBe(true);
    expect(body.match(/\/Type \/Page /g)).toHaveLength(2);
    expect(await needs()).toBe(false);
  });

  it("says when a fax's pages are gone", async () => {
    const gone = (await faxes()).find((f) => f.file_name === null)!;
    const res = await s.h.call("GET", `${T}/faxes/${gone.id}/pdf`, { token: s.owner });
    expect(res.status).toBe(410);
    expect(refusal(res).message).toMatch(/no longer on file/);
  });

  it("sends a PDF: queued, then sending, then sent, told on the stream", async () => {
    const stream = await openEvents(s.h, s.owner, HARBOR);
    const res = await send(
      { to: "(239) 555-0164", from: "+12395550109" },
      { name: "referral.pdf", type: "application/pdf", data: pdf },
    );
    expect(res.status).toBe(200);
    expect(res.body.message).toMatch(/\(239\) 555-0164/);
    const mine = () => faxes().then((list) => list.find((f) => f.file_name === "referral.pdf")!);
    expect(await mine()).toMatchObject({
      direction: "out",
      status: "queued",
      pages: 2,
      to_e164: "+12395550164",
    });
    await stream.next("faxes");
    stream.close();
    await waitFor(async () => (await mine()).status === "sent");
    const back = await fetch(`${s.h.base}${T}/faxes/${(await mine()).id}/pdf`, {
      headers: { Authorization: `Bearer ${s.owner}` },
    });
    expect(Buffer.from(await back.arrayBuffer()).equals(pdf)).toBe(true);
  });

  it.each<[string, Record<string, string>, { name: string; type: string; data: Buffer } | null, number]>([
    ["no file", { to: "2395550164", from: "+12395550109" }, null, 400],
    [
      "a file that is not a PDF",
      { to: "2395550164", from: "+12395550109" },
      { name: "a.pdf", type: "application/pdf", data: Buffer.from("hello") },
      415,
    ],
    [
      "a number that can't be dialled",
      { to: "fax me", from: "+12395550109" },
      { name: "a.pdf", type: "application/pdf", data: pdf },
      400,
    ],
    [
      "a line that isn't the business's",
      { to: "2395550164", from: "+13125550109" },
      { name: "a.pdf", type: "application/pdf", data: pdf },
      400,
    ],
    [
      "its own fax line",
      { to: "2395550109", from: "+12395550109" },
      { name: "a.pdf", type: "application/pdf", data: pdf },
      400,
    ],
  ])("refuses to send with %s", async (_why, fields, file, status) => {
    const res = await send(fields, file);
    expect(res.status).toBe(status);
    expect(res.body.error.message).toMatch(/[.!]$/);
  });

  it("sends a failed fax again as a new one, and only a failed one", async () => {
    const failed = (await faxes()).find((f) => f.status === "failed" && f.direction === "out")!;
    const res = await s.h.call("POST", `${T}/faxes/${failed.id}/resend`, { token: s.owner, body: {} });
    expect(res.status).toBe(200);
    const list = await faxes();
    const copy = list.find(
      (f) => f.id !== failed.id && f.file_name === failed.file_name && f.status === "queued",
    );
    expect(copy).toMatchObject({ to_e164: failed.to_e164, pages: failed.pages });
    const sent = list.find((f) => f.status === "sent")!;
    const refused = await s.h.call("POST", `${T}/faxes/${sent.id}/resend`, { token: s.owner, body: {} });
    expect(refused.status).toBe(409);
    refusal(refused);
  });

  it("reports a busy machine as a failure with its reason", async () => {
    await send(
      { to: "2395550199", from: "+12395550109" },
      { name: "busy.pdf", type: "application/pdf", data: pdf },
    );
    const busy = await waitFor(async () => {
      const f = (await faxes()).find((x) => x.file_name === "busy.pdf");
      return f?.status === "failed" && f;
    });
    expect(busy.error).toMatch(/busy/);
  });
});
