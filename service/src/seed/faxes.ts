import type { Fax } from "../state/types.js";
import { HARBOR, LAKESIDE } from "./accounts.js";
import { DAY, HOUR, type Seed } from "./context.js";

/** The business's fax line. */
export const FAX_LINES: Record<string, { e164: string; name: string }> = {
  [HARBOR]: { e164: "+12395550109", name: "Office fax" },
  [LAKESIDE]: { e164: "+13125550109", name: "Office fax" },
};

interface Row {
  ago: number;
  dir: "in" | "out";
  other: string;
  status: Fax["status"];
  pages: number;
  fileName: string;
  heading: string;
  error?: string;
  opened?: boolean;
  gone?: boolean;
}

const ROWS: Record<string, Row[]> = {
  [HARBOR]: [
    {
      ago: 45,
      dir: "in",
      other: "+12395550164",
      status: "received",
      pages: 2,
      fileName: "northside-claim-4471.pdf",
      heading: "Northside Insurance: claim 4471",
    },
    {
      ago: 3 * HOUR,
      dir: "out",
      other: "+12395550186",
      status: "failed",
      pages: 1,
      fileName: "lab-order-crown.pdf",
      heading: "Lab order: crown, shade A2",
      error: "The receiving fax machine did not answer.",
    },
    {
      ago: DAY + HOUR,
      dir: "out",
      other: "+12395550164",
      status: "sent",
      pages: 3,
      fileName: "treatment-notes.pdf",
      heading: "Treatment notes",
    },
    {
      ago: 4 * DAY,
      dir: "in",
      other: "+12395550186",
      status: "received",
      pages: 1,
      fileName: "lab-invoice.pdf",
      heading: "Gulf Coast Dental Lab: invoice",
      opened: true,
    },
    {
      ago: 40 * DAY,
      dir: "in",
      other: "+13055550135",
      status: "received",
      pages: 1,
      fileName: "referral.pdf",
      heading: "Referral",
      opened: true,
      gone: true,
    },
  ],
  [LAKESIDE]: [
    {
      ago: 2 * HOUR,
      dir: "in",
      other: "+13125550177",
      status: "received",
      pages: 1,
      fileName: "midwest-supply-order.pdf",
      heading: "Midwest Supply Co.: order confirmation",
    },
    {
      ago: DAY,
      dir: "out",
      other: "+13125550111",
      status: "failed",
      pages: 2,
      fileName: "brookside-quote.pdf",
      heading: "Quote: unit 4 repairs",
      error: "The line was busy on every try.",
    },
  ],
};

const BODY = [
  "This fax was sent to the demo Velmaro stand-in service.",
  "",
  "Patient / customer reference: 4471",
  "Date of service: see the attached record",
  "",
  "Please review the details and reply by fax or phone.",
  "If you received this by mistake, tell the sender and destroy it.",
];

export const seedFaxes: Seed = (state, ctx) => {
  for (const [tenant, rows] of Object.entries(ROWS)) {
    const biz = state.businesses.get(tenant);
    if (!biz) continue;
    const line = FAX_LINES[tenant].e164;
    for (const row of rows) {
      biz.faxes.push({
        id: ctx.id("fx"),
        direction: row.dir,
        status: row.status,
        fromE164: row.dir === "in" ? row.other : line,
        toE164: row.dir === "in" ? line : row.other,
        pages: row.pages,
        fileName: row.fileName,
        error: row.error ?? null,
        occurredAt: ctx.ago(row.ago),
        pageText: row.gone
          ? null
          : Array.from({ length: row.pages }, (_, i) => [
              `${row.heading}${row.pages > 1 ? ` (page ${i + 1})` : ""}`,
              ...BODY,
            ]),
        uploadId: null,
        opened: row.opened ?? row.dir === "out",
        resent: false,
      });
    }
  }
};
