// Contacts in the real window, in Debian's Chromium against the built UI and the stand-in: 500
// contacts (one whole list answer) searched and sorted, and a 5 000-row import analysis drawn in the
// dialog. The list answer and the analysis are generated, so the figures do not depend on the demo
// data; everything else is the real window.
import type { Page } from "playwright-core";
import { arg, run, figureLine, listLines, measureList, ownerPage, printTable, standUp } from "../harness";

const ROUNDS = Number(arg("rounds", "20"));
const CONTACTS = 500;
const IMPORT_ROWS = 5000;
/** The analysis of a whole file follows a press of a button, so a little longer still reads as quick. */
const IMPORT_GOAL_MS = 200;

const FIRST = ["Maria", "Daniel", "Helen", "James", "Grace", "Priya", "Tom", "Ana", "Zoe", "Omar"];
const LAST = ["Lopez", "Price", "Brooks", "Okafor", "Bell", "Shah", "Becker", "Ortega", "Usman", "Reyes"];

/** 500 contacts with every column filled in, a few businesses and private ones among them. */
function contacts(now: number) {
  return Array.from({ length: CONTACTS }, (_, i) => {
    const e164 = `+1239555${String(1000 + ((i * 37) % 9000)).padStart(4, "0")}`;
    const business = i % 9 === 0;
    return {
      id: `bench-${i}`,
      name: business
        ? `${LAST[i % LAST.length]} Supply ${i}`
        : `${FIRST[i % 10]} ${LAST[Math.floor(i / 10) % 10]} ${i}`,
      kind: business ? "business" : "person",
      company: i % 3 === 0 ? `Company ${i % 40}` : null,
      job_title: i % 4 === 0 ? "Office manager" : null,
      e164,
      digits: e164.slice(1),
      note: i % 5 === 0 ? `Prefers mornings; gate code ${1000 + i}.` : null,
      tags: i % 7 === 0 ? ["patient", "reminders by text"] : [],
      mine: false,
      created_at: new Date(now - i * 3_600_000 * 7).toISOString(),
      updated_at: new Date(now - i * 3_600_000).toISOString(),
    };
  });
}

/** What the service says about a 5 000-row file: most created, a thousand skipped, a thousand refused. */
function analysis() {
  const columns = [
    "First name",
    "Last name",
    "Company",
    "Job title",
    "Mobile",
    "Work phone",
    "Email",
    "Fax",
    "Street",
    "Notes",
    "Birthday",
    "Source",
  ];
  const row = (r: number) => `${FIRST[r % 10]} ${LAST[Math.floor(r / 10) % 10]}`;
  return JSON.stringify({
    rowCount: IMPORT_ROWS,
    columns,
    suggested: [
      "first_name",
      "last_name",
      "company",
      "job_title",
      "phone",
      "phone2",
      "email",
      "fax",
      "address",
      "note",
      "skip",
      "skip",
    ],
    sample: Array.from({ length: 5 }, (_, r) => columns.map((c) => `${c} ${r + 2}`)),
    createdN: IMPORT_ROWS - 2000,
    skips: Array.from({ length: 1000 }, (_, k) => ({
      row: 2 + k * 5,
      name: row(k),
      number: `+1239555${String(k).padStart(4, "0")}`,
      existing: row(k + 3),
    })),
    rejects: Array.from({ length: 1000 }, (_, k) => ({
      row: 3 + k * 5,
      name: k % 4 === 0 ? "" : row(k),
      number: k % 3 === 0 ? "" : "12",
      why: k % 3 === 0 ? "It has no phone number." : "Its phone number can't be read.",
    })),
  });
}

/**
 * Every analysis the window asks for is answered in the page from the prepared text, and the time
 * the answer was in hand is noted: the figure is from there to the painted dialog, not the network.
 */
const fakeAnalysis = (answer: string) => {
  const w = window as unknown as Record<string, unknown>;
  const real = window.fetch.bind(window);
  window.fetch = async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = String(input instanceof Request ? input.url : input);
    if (
      url.includes("/contacts/import") &&
      init?.method === "POST" &&
      String(init.body).includes('"analyse"')
    ) {
      w.__answeredAt = performance.now();
      return new Response(answer, { status: 200, headers: { "Content-Type": "application/json" } });
    }
    return real(input, init);
  };
};

/** In the page: from the analysis in hand to the frame drawn after the dialog's last change. */
function analysisToPainted(page: Page): Promise<number> {
  return page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const w = window as unknown as Record<string, number | undefined>;
        let changed = 0;
        let painted = 0;
        const seen = new MutationObserver(() => {
          changed = performance.now();
          requestAnimationFrame(() => (painted = performance.now()));
        });
        seen.observe(document.body, {
          childList: true,
          subtree: true,
          characterData: true,
          attributes: true,
        });
        const t0 = performance.now();
        const timer = setInterval(() => {
          const at = w.__answeredAt;
          if (performance.now() - t0 > 10_000) {
            clearInterval(timer);
            seen.disconnect();
            resolve(NaN);
          }
          if (!at || !document.querySelector(".ct-figures")) return;
          if (painted < changed || performance.now() - changed < 250) return;
          clearInterval(timer);
          seen.disconnect();
          resolve(painted - at);
        }, 20);
      }),
  );
}

async function measureImport(page: Page): Promise<number[]> {
  const out: number[] = [];
  for (let i = 0; i < ROUNDS; i++) {
    await page.evaluate(() => delete (window as unknown as Record<string, unknown>).__answeredAt);
    await page.getByRole("button", { name: "Import CSV" }).click();
    const dialog = page.getByRole("dialog", { name: "Import contacts from a CSV" });
    const timing = analysisToPainted(page);
    await dialog.getByLabel("Choose a CSV file").setInputFiles({
      name: "big.csv",
      mimeType: "text/csv",
      buffer: Buffer.from("First name,Last name\r\nAna,Reyes\r\n"),
    });
    out.push(await timing);
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await dialog.waitFor({ state: "hidden" });
  }
  return out;
}

async function main(): Promise<void> {
  const stand = await standUp(arg("service-port", "3995"), arg("ui-port", "4995"), "dist-bench-contacts");
  try {
    const now = Date.now();
    const owner = await ownerPage(stand, "Harbor Dental Care", async (page) => {
      await page.addInitScript(fakeAnalysis, analysis());
      await page.route(/\/api\/desk\/v1\/t\/[^/]+\/contacts\?/, (route) =>
        route.fulfill({
          contentType: "application/json",
          body: JSON.stringify({
            contacts: contacts(now),
            capped: false,
            totals: { shared: CONTACTS, mine: 0 },
            can_add: true,
            can_edit: true,
            can_import: true,
          }),
        }),
      );
    });
    await owner.locator(".nav-item", { hasText: "Contacts" }).first().click();
    await owner.locator(".ct-table tbody tr.row-button").first().waitFor();

    const rows: string[][] = [];
    for (const perPage of [25, 100] as const) {
      console.error(`measuring the list at ${perPage} rows a page…`);
      const f = await measureList(owner, {
        rows: ".ct-table tbody tr.row-button",
        watched: ".ct-table",
        typed: "lopez",
        perPage,
        rounds: ROUNDS,
      });
      rows.push(...listLines(f, perPage));
    }
    console.error("measuring the import dialog…");
    await owner.getByRole("combobox", { name: "Rows per page" }).selectOption("25");
    rows.push(
      figureLine(
        `${IMPORT_ROWS}-row analysis → dialog painted`,
        "25",
        await measureImport(owner),
        IMPORT_GOAL_MS,
      ),
    );

    printTable("Contacts, 500 in the list", rows, ROUNDS);
  } finally {
    await stand.close();
  }
}

run(main);
