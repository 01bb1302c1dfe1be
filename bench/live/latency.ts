// From an arrival at the stand-in to the desktop notification in the window: 20 texts with the live
// stream held, and 20 with the stream refused so that only the 15 s poll finds them. Prints a table;
// nothing here fails on a slow figure.
import { chromium, type Page } from "playwright-core";

const arg = (name: string, fallback: string): string => {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 && process.argv[i + 1] ? process.argv[i + 1] : fallback;
};

const SERVICE = arg("service", "http://127.0.0.1:3998");
const UI = arg("ui", "http://127.0.0.1:4998");
const ARRIVALS = Number(arg("arrivals", "20"));
const MODES = arg("modes", "held,refused").split(",");
const POLL_MS = 15_000;

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function sim(path: string, body: Record<string, unknown> = {}): Promise<void> {
  const res = await fetch(SERVICE + path, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`${path} answered ${res.status}`);
}

/** A fixed spread of waits over one poll period, so the poll-only figures do not depend on luck. */
function phases(n: number): number[] {
  let seed = 20250312;
  return Array.from({ length: n }, () => {
    seed = (seed * 1103515245 + 12345) % 2 ** 31;
    return Math.floor((seed / 2 ** 31) * POLL_MS);
  });
}

/** Records when each notification is constructed, on the same clock the arrivals are sent by. */
const TIMED_NOTIFICATIONS = `
  (() => {
    const Real = window.Notification;
    window.__shownAt = [];
    function Timed(title, options) {
      window.__shownAt.push(Date.now());
      try {
        return new Real(title, options);
      } catch {
        return { close() {}, onclick: null };
      }
    }
    Timed.prototype = Real.prototype;
    Object.defineProperty(Timed, "permission", { get: () => Real.permission });
    window.Notification = Timed;
  })();
`;

const shownTimes = (page: Page): Promise<number[]> =>
  page.evaluate(() => (window as unknown as { __shownAt: number[] }).__shownAt.slice());

async function measure(mode: "held" | "refused"): Promise<{ times: number[]; missed: number }> {
  await sim("/__sim/reset");
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--no-first-run",
      "--disable-sync",
    ],
  });
  try {
    const context = await browser.newContext({ viewport: { width: 1300, height: 860 } });
    await context.grantPermissions(["notifications"], { origin: UI });
    const page = await context.newPage();
    page.on("crash", () => console.error(`(${mode}: the page crashed)`));
    // Plain text, not a function: a transpiler's helpers would not exist inside the page.
    await page.addInitScript({ content: TIMED_NOTIFICATIONS });
    if (mode === "refused") {
      await page.route("**/events", (route) =>
        route.fulfill({
          status: 403,
          contentType: "application/json",
          // The service's own refusal would carry these; without them the browser hides the answer.
          headers: { "Access-Control-Allow-Origin": new URL(UI).origin, Vary: "Origin" },
          body: JSON.stringify({ error: { code: "permission_denied", message: "No live stream here." } }),
        }),
      );
    }
    const stream = page.waitForResponse((r) => r.url().endsWith("/events"));
    await page.goto(UI);
    await page.getByLabel("Email or username").fill("agent@demo.velmaro.test");
    await page.getByLabel("Password", { exact: true }).fill("demo-agent");
    await page.getByRole("button", { name: "Sign in" }).click();
    await stream;
    await page.locator(".home-row").first().waitFor();
    await sleep(1_500);

    const waits = phases(ARRIVALS);
    const times: number[] = [];
    let missed = 0;
    for (let i = 0; i < ARRIVALS; i += 1) {
      // Held: far enough apart that each arrival is a look of its own. Refused: spread over the poll.
      await sleep(mode === "held" ? 700 : waits[i]);
      const before = (await shownTimes(page)).length;
      const sent = Date.now();
      await sim("/__sim/arrive", { kind: "text" });
      const deadline = sent + POLL_MS * 2 + 5_000;
      let shown: number | null = null;
      while (Date.now() < deadline) {
        const all = await shownTimes(page);
        if (all.length > before) {
          shown = all[before];
          break;
        }
        await sleep(10);
      }
      if (shown === null) missed += 1;
      else times.push(shown - sent);
      process.stderr.write(`\r${mode} ${i + 1}/${ARRIVALS}`);
    }
    process.stderr.write("\n");
    await context.close();
    return { times, missed };
  } finally {
    await browser.close();
  }
}

const median = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  if (s.length === 0) return NaN;
  const mid = Math.floor(s.length / 2);
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
};
const secs = (ms: number) => (Number.isFinite(ms) ? `${(ms / 1000).toFixed(2)} s` : "—");

const rows: string[][] = [];
for (const [mode, label, goal] of [
  ["held", "stream held", "about 0.5 s"],
  ["refused", "stream refused (15 s poll only)", "within 15 s"],
] as const) {
  if (!MODES.includes(mode)) continue;
  const { times, missed } = await measure(mode);
  rows.push([
    label,
    String(times.length),
    String(missed),
    secs(median(times)),
    secs(Math.max(...times)),
    goal,
  ]);
}

const head = ["Event to notification", "Shown", "Missed", "Median", "Worst", "Goal"];
const widths = head.map((h, i) => Math.max(h.length, ...rows.map((r) => r[i].length)));
const line = (cells: string[]) => `| ${cells.map((c, i) => c.padEnd(widths[i])).join(" | ")} |`;
console.log(line(head));
console.log(`|${widths.map((w) => "-".repeat(w + 2)).join("|")}|`);
for (const r of rows) console.log(line(r));
