// A small PDF writer: pages of plain text in Helvetica on US Letter paper, enough for a
// fax's pages. Any viewer opens the result; the byte offsets in the cross-reference table
// are exact.

const PAGE_WIDTH = 612;
const PAGE_HEIGHT = 792;
const MARGIN = 72;
const LEADING = 16;

/** Text inside a PDF string literal: only printable Latin-1, with the three specials escaped. */
function pdfString(text: string): string {
  const latin = text.normalize("NFKD").replace(/[^\x20-\x7e]/g, "?");
  return latin.replace(/[\\()]/g, (c) => `\\${c}`);
}

export interface PdfPage {
  /** drawn larger at the top of the page */
  heading?: string;
  lines: string[];
}

export function makePdf(pages: PdfPage[], title = "Fax"): Buffer {
  if (pages.length === 0) pages = [{ lines: [""] }];
  const objects: string[] = [];
  // 1: catalogue, 2: page tree, 3: font, 4: info; then a page and its content per page
  const pageIds = pages.map((_, i) => 5 + i * 2);
  objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  objects[2] = `<< /Type /Pages /Kids [${pageIds.map((id) => `${id} 0 R`).join(" ")}] /Count ${pages.length} >>`;
  objects[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
  objects[4] = `<< /Title (${pdfString(title)}) /Producer (Velmaro stand-in) >>`;
  pages.forEach((page, i) => {
    const ops: string[] = ["BT"];
    let y = PAGE_HEIGHT - MARGIN;
    if (page.heading) {
      ops.push(`/F1 18 Tf 1 0 0 1 ${MARGIN} ${y} Tm (${pdfString(page.heading)}) Tj`);
      y -= LEADING * 2;
    }
    ops.push(`/F1 11 Tf ${LEADING} TL 1 0 0 1 ${MARGIN} ${y} Tm`);
    for (const line of page.lines) ops.push(`(${pdfString(line)}) Tj T*`);
    ops.push("ET");
    ops.push(
      `BT /F1 9 Tf 1 0 0 1 ${PAGE_WIDTH - MARGIN - 60} 40 Tm (Page ${i + 1} of ${pages.length}) Tj ET`,
    );
    const stream = ops.join("\n");
    objects[pageIds[i]] =
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${PAGE_WIDTH} ${PAGE_HEIGHT}] ` +
      `/Resources << /Font << /F1 3 0 R >> >> /Contents ${pageIds[i] + 1} 0 R >>`;
    objects[pageIds[i] + 1] =
      `<< /Length ${Buffer.byteLength(stream, "latin1")} >>\nstream\n${stream}\nendstream`;
  });

  let body = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
  const offsets: number[] = [];
  for (let id = 1; id < objects.length; id++) {
    offsets[id] = Buffer.byteLength(body, "latin1");
    body += `${id} 0 obj\n${objects[id]}\nendobj\n`;
  }
  const xrefAt = Buffer.byteLength(body, "latin1");
  body += `xref\n0 ${objects.length}\n0000000000 65535 f \n`;
  for (let id = 1; id < objects.length; id++) body += `${String(offsets[id]).padStart(10, "0")} 00000 n \n`;
  body += `trailer\n<< /Size ${objects.length} /Root 1 0 R /Info 4 0 R >>\nstartxref\n${xrefAt}\n%%EOF\n`;
  return Buffer.from(body, "latin1");
}
