// Saves every screen of the app as a person sees it, for a designer's eye: each area at 380 × 820
// (the window's default), 800 × 860 and 1300 × 860, in light and dark, against a private stand-in.
//
//   scripts/screens.sh                                  every area the owner can open, Harbor Dental Care
//   scripts/screens.sh --who agent --areas calls,voicemail
//   scripts/screens.sh --areas calls,voicemail --state e2e/states/open-first-row.mjs
//   scripts/screens.sh --areas signin,picker
//
// Options: --who owner|agent|twostep, --business NAME (for a person with two), --areas a,b (area
// labels or keys; "signin" and "picker" are the screens before a business opens, saved when no
// areas are named or when named), --out DIR (default screens/), --state FILE (a module whose
// default export `async (page, area) => void` runs after an area opens, to show a state such as
// an open item), --no-build (reuse the last build). Ports: SCREENS_SERVICE_PORT (3990),
// SCREENS_UI_PORT (4990).
import { spawn, spawnSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 ? args[i + 1] : fallback;
};
const who = opt("who", "owner");
const business = opt("business", who === "owner" ? "Harbor Dental Care" : undefined);
const wanted = opt("areas", "")
  .split(",")
  .map((s) => s.trim().toLowerCase())
  .filter(Boolean);
const outDir = resolve(opt("out", "screens"));
const statePath = opt("state", null);
const servicePort = process.env.SCREENS_SERVICE_PORT ?? "3990";
const uiPort = process.env.SCREENS_UI_PORT ?? "4990";
const buildDir = `dist-screens-${uiPort}`;
const SERVICE = `http://127.0.0.1:${servicePort}`;
const UI = `http://127.0.0.1:${uiPort}`;

const SIZES = [
  [380, 820],
  [800, 860],
  [1300, 860],
];
const THEMES = ["light", "dark"];

const children = [];
const stop = () => children.forEach((c) => c.kill("SIGTERM"));
process.on("exit", stop);
process.on("SIGINT", () => process.exit(130));

async function waitFor(url) {
  for (let i = 0; i < 300; i++) {
    try {
      const res = await fetch(url);
      if (res.ok) return;
    } catch {
      /* not yet */
    }
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error(`${url} did not come up`);
}

if (!args.includes("--no-build")) {
  const env = { ...process.env, VITE_PORTAL_ORIGIN: SERVICE, VITE_OUT_DIR: buildDir };
  const built = spawnSync("npx", ["vite", "build", "--logLevel", "warn"], { stdio: "inherit", env });
  if (built.status !== 0) process.exit(built.status ?? 1);
}
children.push(
  spawn("node_modules/.bin/tsx", ["service/src/main.ts", "--port", servicePort, "--quiet"], {
    stdio: "inherit",
  }),
  // Started directly, not through npx, so stopping it stops the server itself: an orphaned
  // preview would go on serving the next run (even another checkout's) on this port.
  spawn(
    "node_modules/.bin/vite",
    [
      "preview",
      "--bypass-lock",
      "--outDir",
      buildDir,
      "--port",
      uiPort,
      "--strictPort",
      "--host",
      "127.0.0.1",
    ],
    { stdio: "ignore" },
  ),
);
// A server that stops at once found its port taken: whatever holds the port is not this build.
const names = ["The stand-in service", "The UI preview"];
const ports = [servicePort, uiPort];
children.forEach((child, i) =>
  child.on("exit", (code) => {
    if (code === null) return;
    console.error(
      `${names[i]} stopped (is port ${ports[i]} taken?). Set SCREENS_SERVICE_PORT or SCREENS_UI_PORT.`,
    );
    process.exit(1);
  }),
);
await Promise.all([waitFor(`${SERVICE}/healthz`), waitFor(UI)]);

const state = statePath ? (await import(pathToFileURL(resolve(statePath)).href)).default : null;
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
mkdirSync(outDir, { recursive: true });

const page = await browser.newPage({ viewport: { width: 1300, height: 860 } });
const problems = [];
page.on("console", (m) => m.type() === "error" && problems.push(m.text()));
page.on("pageerror", (e) => problems.push(String(e)));

await fetch(`${SERVICE}/__sim/reset`, {
  method: "POST",
  headers: { "Content-Type": "application/json" },
  body: "{}",
});
const slug = (s) =>
  s
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-|-$/g, "");
const named = (screen) => wanted.length === 0 || wanted.includes(screen);

/** Saves what is on screen now at every size and theme, as `{who}-{name}-{width}-{theme}.png`. */
async function saveEverySize(name) {
  for (const theme of THEMES) {
    await page.emulateMedia({ colorScheme: theme });
    for (const [width, height] of SIZES) {
      await page.setViewportSize({ width, height });
      await page.waitForTimeout(350);
      const file = `${outDir}/${slug(who)}-${slug(name)}-${width}-${theme}.png`;
      await page.screenshot({ path: file });
      console.log(file);
    }
  }
  await page.setViewportSize({ width: 1300, height: 860 });
}

await page.goto(UI);
await page.getByLabel("Email or username").waitFor();
// The empty form shows Sign in disabled, which is the state worth a look.
if (named("signin")) await saveEverySize("signin");
await page.getByLabel("Email or username").fill(`${who}@demo.velmaro.test`);
await page.getByLabel("Password", { exact: true }).fill(`demo-${who}`);
await page.getByRole("button", { name: "Sign in" }).click();
if (business) {
  // A person with one business opens it without the picker.
  const pick = page.getByRole("button", { name: business });
  const shown = await Promise.race([
    pick.waitFor({ timeout: 15_000 }).then(() => true),
    page
      .locator(".nav-item")
      .first()
      .waitFor({ timeout: 15_000 })
      .then(() => false),
  ]);
  if (shown && named("picker")) await saveEverySize("picker");
  if (shown) await pick.click();
}
await page.locator(".nav-item").first().waitFor();

const labels = await page.locator(".nav-item").evaluateAll((els) =>
  els.map((el) => ({
    label: (el.querySelector(".nav-label")?.textContent ?? "").trim(),
    key: el.dataset.area ?? "",
  })),
);
// A name picks the area it names exactly ("voicemail", not also "Voicemail greeting"), else the
// areas whose label starts with it.
const exact = ({ label, key }, w) => label.toLowerCase() === w || key.toLowerCase() === w;
const picks = (area, w) =>
  labels.some((a) => exact(a, w)) ? exact(area, w) : area.label.toLowerCase().startsWith(w);
const areas = labels.filter((a) => a.label && (wanted.length === 0 || wanted.some((w) => picks(a, w))));
// The event stream stays open, so "network idle" never comes: wait for the skeletons to go instead.
async function settle() {
  await page
    .waitForFunction(() => !globalThis.document.querySelector(".skeleton"), null, { timeout: 10_000 })
    .catch(() => undefined);
  await page.waitForTimeout(300);
}
for (const { label, key } of areas) {
  await page.setViewportSize({ width: 1300, height: 860 });
  await page.locator(`.nav-item[data-area="${key}"]`).first().click();
  await settle();
  if (state) await state(page, label);
  await saveEverySize(label);
}
await browser.close();
if (problems.length) {
  console.log(`\nThe page logged ${problems.length} error(s):`);
  for (const p of [...new Set(problems)]) console.log(`  ${p}`);
}
process.exit(0);
