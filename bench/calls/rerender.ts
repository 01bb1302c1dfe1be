// Re-render cost of the call history with 200 calls loaded (the service's cap), in Debian's
// Chromium against the built UI and the stand-in. The list answer is replaced by 200 generated
// calls, so the figure does not depend on the demo data; everything else is the real window.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { cpus, loadavg } from "node:os";
import { chromium, type Page } from "playwright-core";

const arg = (name: string, fallback: string): string => {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 && process.argv[i + 1] ? process.argv[i + 1] : fallback;
};

const SERVICE_PORT = arg("service-port", "3996");
const UI_PORT = arg("ui-port", "4996");
const SERVICE = `http://127.0.0.1:${SERVICE_PORT}`;
const UI = `http://127.0.0.1:${UI_PORT}`;
const ROUNDS = Number(arg("rounds", "20"));
const CALLS = 200;
const OUT = "dist-bench-calls";
/** Search follows typing after this pause by design; it is not render time. */
const SEARCH_PAUSE_MS = 150;
/** A response within 100 ms reads as instant. */
const GOAL_MS = 100;

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function start(cmd: string, args: string[]): ChildProcess {
  // A process group of its own, so stopping it stops what npx started under it.
  return spawn(cmd, args, { detached: true, stdio: "ignore" });
}

async function up(url: string): Promise<void> {
  for (let i = 0; i < 120; i++) {
    try {
      if ((await fetch(url)).ok) return;
    } catch {
      // not yet
    }
    await sleep(500);
  }
  throw new Error(`${url} did not come up`);
}

const NAMES = ["Maria Lopez", "Daniel Price", "Helen Brooks", "James Okafor", "Grace Bell", "Priya Shah", ""];
const OUTCOMES = [
  { label: "Answered", tone: "ok", human: "answered" },
  { label: "Missed", tone: "err", human: "unanswered" },
  { label: "Left a message", tone: "warn", human: "unanswered", voicemail: "message_left" },
  { label: "Handled by AI", tone: "ai", human: "ai" },
];

/** 200 calls with every column filled in, newest first, a minute apart. */
function calls(now: number) {
  return Array.from({ length: CALLS }, (_, i) => {
    const o = OUTCOMES[i % OUTCOMES.length];
    const number = `+1239555${String(1000 + ((i * 37) % 9000)).padStart(4, "0")}`;
    const recorded = i % 3 === 0;
    return {
      id: `bench-${i}`,
      from_name: NAMES[i % NAMES.length] || null,
      from_number: number,
      to_number: "+12395550100",
      started_at: new Date(now - i * 60_000 * 37).toISOString(),
      duration: 20 + ((i * 53) % 600),
      classification: {
        direction_label: "Incoming",
        outcome_label: o.label,
        outcome_tone: o.tone,
        note: null,
        arrow: "in",
        human_answer: o.human,
        voicemail: o.voicemail ?? null,
        received: true,
        evidence: null,
        conversation_seconds: o.human === "answered" ? 15 + ((i * 29) % 500) : null,
      },
      answered_by: o.human === "answered" ? { who: "Sam Rivera", device: "Desk phone · ext. 102" } : null,
      person: null,
      ai: o.human === "ai" ? { name: "Ava", state: "answered" } : null,
      reached: null,
      flagged: i % 17 === 0,
      recorded,
      playable: recorded,
      recording_secs: recorded ? 14 : null,
      call_back: number,
      sentiment: i % 2 ? { label: "Positive", tone: "ok" } : null,
      summary: i % 4 === 0 ? `Caller ${i} asked about an appointment and a follow-up text.` : null,
      language: i % 4 === 0 ? "en" : null,
    };
  });
}

interface Figures {
  echo: number[];
  search: number[];
  sort: number[];
}

/**
 * In the page: changes the search or the sort, waits until the table has been quiet for 250 ms,
 * and answers the time from the change to the frame drawn after the table's last change, less
 * `pause` (the search's deliberate wait).
 */
function timeToSettled(page: Page, what: "type" | "erase" | "sort", pause: number): Promise<number> {
  return page.evaluate(
    ({ what, pause }) =>
      new Promise<number>((resolve) => {
        const body = document.querySelector(".calls-table tbody")!;
        let changed = 0;
        let painted = 0;
        const seen = new MutationObserver(() => {
          changed = performance.now();
          requestAnimationFrame(() => (painted = performance.now()));
        });
        seen.observe(body, { childList: true, subtree: true, characterData: true, attributes: true });
        const box = document.querySelector<HTMLInputElement>("input[type='search']")!;
        const t0 = performance.now();
        if (what === "sort") {
          document.querySelector<HTMLButtonElement>("th[aria-sort] .th-sort")!.click();
        } else {
          const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
          setter.call(box, what === "type" ? "maria" : "");
          box.dispatchEvent(new Event("input", { bubbles: true }));
        }
        const timer = setInterval(() => {
          // A change that never shows is not a figure: it is left out rather than waited for.
          if (performance.now() - t0 > 5_000) {
            clearInterval(timer);
            seen.disconnect();
            resolve(NaN);
          }
          if (changed === 0 || painted < changed || performance.now() - changed < 250) return;
          clearInterval(timer);
          seen.disconnect();
          resolve(painted - t0 - pause);
        }, 20);
      }),
    { what, pause },
  );
}

/** In the page: from one keystroke to the frame that shows it in the box. */
function echo(page: Page): Promise<number> {
  return page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const box = document.querySelector<HTMLInputElement>("input[type='search']")!;
        const t0 = performance.now();
        const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
        setter.call(box, box.value ? "" : "m");
        box.dispatchEvent(new Event("input", { bubbles: true }));
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0), 0));
      }),
  );
}

async function measure(page: Page, perPage: 25 | 100): Promise<Figures> {
  await page.getByRole("combobox", { name: "Rows per page" }).selectOption(String(perPage));
  await page
    .locator(".calls-table tbody tr")
    .nth(perPage - 1)
    .waitFor();
  const figures: Figures = { echo: [], search: [], sort: [] };
  for (let i = 0; i < ROUNDS; i++) {
    figures.echo.push(await echo(page));
    await sleep(SEARCH_PAUSE_MS + 200);
    await page.getByRole("button", { name: "Clear search" }).last().click();
    await sleep(100);
    figures.search.push(await timeToSettled(page, "type", SEARCH_PAUSE_MS));
    await timeToSettled(page, "erase", SEARCH_PAUSE_MS);
    figures.sort.push(await timeToSettled(page, "sort", 0));
  }
  return figures;
}

const pct = (xs: number[], p: number) => {
  const s = xs.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (s.length === 0) return NaN;
  return s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))];
};

async function main(): Promise<void> {
  const build = spawnSync("npx", ["vite", "build", "--logLevel", "warn"], {
    stdio: "inherit",
    env: { ...process.env, VITE_PORTAL_ORIGIN: SERVICE, VITE_OUT_DIR: OUT },
  });
  if (build.status !== 0) throw new Error("the UI did not build");

  const servers = [
    start("npx", ["tsx", "service/src/main.ts", "--port", SERVICE_PORT, "--quiet"]),
    start("npx", [
      "vite",
      "preview",
      "--outDir",
      OUT,
      "--port",
      UI_PORT,
      "--strictPort",
      "--bypass-lock",
      "--host",
      "127.0.0.1",
    ]),
  ];
  const stop = () => servers.forEach((s) => s.pid && process.kill(-s.pid, "SIGTERM"));
  const stopQuietly = () => {
    try {
      stop();
    } catch {
      // already gone
    }
  };
  process.on("exit", stopQuietly);
  for (const signal of ["SIGINT", "SIGTERM"] as const) {
    process.on(signal, () => {
      stopQuietly();
      process.exit(1);
    });
  }

  await up(`${SERVICE}/healthz`);
  await up(UI);
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--no-first-run",
      "--disable-sync",
    ],
  });
  try {
    const page = await browser.newPage({ viewport: { width: 1300, height: 860 } });
    // tsx keeps function names with a helper that the page does not have; the measuring code
    // sent into the page needs it to exist.
    await page.addInitScript("window.__name = (fn) => fn");
    const now = Date.now();
    await page.route(/\/api\/desk\/v1\/t\/[^/]+\/calls\?/, (route) =>
      route.fulfill({
        contentType: "application/json",
        body: JSON.stringify({
          calls: calls(now),
          scope: "business",
          totals: { all: String(CALLS) },
          can_flag: true,
          can_summarise: true,
          can_call: true,
          can_download_recordings: true,
        }),
      }),
    );
    await page.goto(UI);
    await page.getByLabel("Email or username").fill("owner@demo.velmaro.test");
    await page.getByLabel("Password", { exact: true }).fill("demo-owner");
    await page.getByRole("button", { name: "Sign in" }).click();
    await page.getByRole("button", { name: "Harbor Dental Care" }).click();
    await page.locator(".nav-item", { hasText: "Calls" }).first().click();
    await page.locator(".calls-table tbody tr").first().waitFor();

    const rows: string[][] = [];
    for (const perPage of [25, 100] as const) {
      console.error(`measuring at ${perPage} rows a page…`);
      const f = await measure(page, perPage);
      const line = (name: string, xs: number[]) => [
        name,
        String(perPage),
        pct(xs, 50).toFixed(1),
        pct(xs, 95).toFixed(1),
        `${GOAL_MS}`,
        pct(xs, 95) <= GOAL_MS ? "met" : "missed",
      ];
      rows.push(line("keystroke → shown in the box", f.echo));
      rows.push(line(`keystroke → rows filtered (after the ${SEARCH_PAUSE_MS} ms pause)`, f.search));
      rows.push(line("sort click → rows re-sorted", f.sort));
    }

    const head = ["Calls list, 200 calls", "rows/page", "median ms", "p95 ms", "goal ms", "p95 vs goal"];
    const widths = head.map((h, i) => Math.max(h.length, ...rows.map((r) => r[i].length)));
    const fmt = (r: string[]) => `| ${r.map((c, i) => c.padEnd(widths[i])).join(" | ")} |`;
    console.log(fmt(head));
    console.log(`|${widths.map((w) => "-".repeat(w + 2)).join("|")}|`);
    rows.forEach((r) => console.log(fmt(r)));
    // A shared machine's load shows in every figure; the table says what it was.
    const load = loadavg()[0].toFixed(1);
    console.log(
      `(${ROUNDS} rounds each; Chromium headless, software rendering; load ${load} on ${cpus().length} cores)`,
    );
  } finally {
    await browser.close();
    stop();
  }
}

main().catch((err) => {
  console.error(err instanceof Error ? err.message : err);
  process.exit(1);
});
