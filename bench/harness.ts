// What the list benchmarks share: the built UI and the stand-in on ports of their own, Debian's
// Chromium, the owner signed in, and the in-page timers from a change to the frame that shows it.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { cpus, loadavg } from "node:os";
import { chromium, type Browser, type Page } from "playwright-core";

export const arg = (name: string, fallback: string): string => {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 && process.argv[i + 1] ? process.argv[i + 1] : fallback;
};

export const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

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

export interface Stand {
  service: string;
  ui: string;
  browser: Browser;
  /** Stops the browser and both servers. */
  close: () => Promise<void>;
}

/** Builds the UI against the stand-in, serves both, and launches the browser. */
export async function standUp(servicePort: string, uiPort: string, outDir: string): Promise<Stand> {
  const service = `http://127.0.0.1:${servicePort}`;
  const ui = `http://127.0.0.1:${uiPort}`;
  const build = spawnSync("npx", ["vite", "build", "--logLevel", "warn"], {
    stdio: "inherit",
    env: { ...process.env, VITE_PORTAL_ORIGIN: service, VITE_OUT_DIR: outDir },
  });
  if (build.status !== 0) throw new Error("the UI did not build");

  const servers = [
    start("npx", ["tsx", "service/src/main.ts", "--port", servicePort, "--quiet"]),
    start("npx", [
      "vite",
      "preview",
      "--outDir",
      outDir,
      "--port",
      uiPort,
      "--strictPort",
      "--bypass-lock",
      "--host",
      "127.0.0.1",
    ]),
  ];
  const stop = () => {
    for (const s of servers) {
      try {
        if (s.pid) process.kill(-s.pid, "SIGTERM");
      } catch {
        // already gone
      }
    }
  };
  process.on("exit", stop);
  for (const signal of ["SIGINT", "SIGTERM"] as const) {
    process.on(signal, () => {
      stop();
      process.exit(1);
    });
  }

  await up(`${service}/healthz`);
  await up(ui);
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
  return {
    service,
    ui,
    browser,
    close: async () => {
      await browser.close();
      stop();
    },
  };
}

/**
 * A page at the window's wide size, signed in as the owner at `business`; `prepare` runs before the
 * window opens (routes, init scripts).
 */
export async function ownerPage(
  stand: Stand,
  business: string,
  prepare?: (page: Page) => Promise<unknown>,
): Promise<Page> {
  const page = await stand.browser.newPage({ viewport: { width: 1300, height: 860 } });
  // tsx keeps function names with a helper that the page does not have; the measuring code
  // sent into the page needs it to exist.
  await page.addInitScript("window.__name = (fn) => fn");
  await prepare?.(page);
  await page.goto(stand.ui);
  await page.getByLabel("Email or username").fill("owner@demo.velmaro.test");
  await page.getByLabel("Password", { exact: true }).fill("demo-owner");
  await page.getByRole("button", { name: "Sign in" }).click();
  await page.getByRole("button", { name: business }).click();
  return page;
}

/**
 * In the page: changes the search (to `text`, or empties it) or clicks the first sortable header,
 * waits until `watched` has been quiet for 250 ms, and answers the time from the change to the frame
 * drawn after its last change, less `pause` (the search's deliberate wait).
 */
export function timeToSettled(
  page: Page,
  watched: string,
  what: { type: string } | "erase" | "sort",
  pause: number,
): Promise<number> {
  return page.evaluate(
    ({ watched, what, pause }) =>
      new Promise<number>((resolve) => {
        const body = document.querySelector(watched)!;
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
          setter.call(box, what === "erase" ? "" : what.type);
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
    { watched, what, pause },
  );
}

/** In the page: from one keystroke to the frame that shows it in the box. */
export function echo(page: Page, letter = "m"): Promise<number> {
  return page.evaluate(
    (letter) =>
      new Promise<number>((resolve) => {
        const box = document.querySelector<HTMLInputElement>("input[type='search']")!;
        const t0 = performance.now();
        const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
        setter.call(box, box.value ? "" : letter);
        box.dispatchEvent(new Event("input", { bubbles: true }));
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0), 0));
      }),
    letter,
  );
}

/** Search follows typing after this pause by design; it is not render time. */
export const SEARCH_PAUSE_MS = 150;
/** A response within 100 ms reads as instant. */
export const LIST_GOAL_MS = 100;

export interface ListFigures {
  echo: number[];
  search: number[];
  sort: number[];
}

/**
 * A list at `perPage` rows a page: a keystroke shown in the box, a search typed and its rows drawn,
 * a sort click and its rows drawn, `rounds` times each. `rows` finds the list's rows, `watched` is
 * the element whose changes are timed.
 */
export async function measureList(
  page: Page,
  l: { rows: string; watched: string; typed: string; perPage: 25 | 100; rounds: number },
): Promise<ListFigures> {
  await page.getByRole("combobox", { name: "Rows per page" }).selectOption(String(l.perPage));
  await page
    .locator(l.rows)
    .nth(l.perPage - 1)
    .waitFor();
  const f: ListFigures = { echo: [], search: [], sort: [] };
  for (let i = 0; i < l.rounds; i++) {
    f.echo.push(await echo(page));
    await sleep(SEARCH_PAUSE_MS + 200);
    await page.getByRole("button", { name: "Clear search" }).last().click();
    await sleep(100);
    f.search.push(await timeToSettled(page, l.watched, { type: l.typed }, SEARCH_PAUSE_MS));
    await timeToSettled(page, l.watched, "erase", SEARCH_PAUSE_MS);
    f.sort.push(await timeToSettled(page, l.watched, "sort", 0));
  }
  return f;
}

/** The table's three lines for one list size. */
export function listLines(f: ListFigures, perPage: number): string[][] {
  return [
    figureLine("keystroke → shown in the box", String(perPage), f.echo, LIST_GOAL_MS),
    figureLine(
      `keystroke → rows filtered (after the ${SEARCH_PAUSE_MS} ms pause)`,
      String(perPage),
      f.search,
      LIST_GOAL_MS,
    ),
    figureLine("sort click → rows re-sorted", String(perPage), f.sort, LIST_GOAL_MS),
  ];
}

export const pct = (xs: number[], p: number) => {
  const s = xs.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (s.length === 0) return NaN;
  return s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))];
};

/** One line of the table: the median and 95th percentile against the goal. */
export function figureLine(name: string, note: string, xs: number[], goal: number): string[] {
  return [
    name,
    note,
    pct(xs, 50).toFixed(1),
    pct(xs, 95).toFixed(1),
    `${goal}`,
    pct(xs, 95) <= goal ? "met" : "missed",
  ];
}

/** Prints the table, and the machine's load, which shows in every figure on a shared machine. */
export function printTable(title: string, rows: string[][], rounds: number): void {
  const head = [title, "rows/page", "median ms", "p95 ms", "goal ms", "p95 vs goal"];
  const widths = head.map((h, i) => Math.max(h.length, ...rows.map((r) => r[i].length)));
  const fmt = (r: string[]) => `| ${r.map((c, i) => c.padEnd(widths[i])).join(" | ")} |`;
  console.log(fmt(head));
  console.log(`|${widths.map((w) => "-".repeat(w + 2)).join("|")}|`);
  rows.forEach((r) => console.log(fmt(r)));
  const load = loadavg()[0].toFixed(1);
  console.log(
    `(${rounds} rounds each; Chromium headless, software rendering; load ${load} on ${cpus().length} cores)`,
  );
}

/** Runs a benchmark's main, and says why it stopped when it fails. */
export function run(main: () => Promise<void>): void {
  main().catch((err) => {
    console.error(err instanceof Error ? err.message : err);
    process.exit(1);
  });
}
