// The Chromium baseline of the host benchmark: Debian's Chromium in app mode on the built UI.
// Prints one JSON line (its first contentful paint and when the sign-in screen, or with a
// credential the open business, appeared, as epoch ms), then waits for stdin to close. The page
// functions run in the browser, where document and sessionStorage are the page's own.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";

const [url, credential] = process.argv.slice(2);
const FIRST_PAINT = () => {
  const entry = performance.getEntriesByType("paint").find((p) => p.name === "first-contentful-paint");
  return entry ? performance.timeOrigin + entry.startTime : 0;
};
const seenAt = (selector) =>
  globalThis.document.querySelector(selector) ? performance.timeOrigin + performance.now() : 0;

async function poll(check, timeoutMs = 30_000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const value = await check().catch(() => 0);
    if (value) return value;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  return null;
}

const profile = mkdtempSync(join(tmpdir(), "velmaro-bench-chromium-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: "/usr/bin/chromium",
  headless: false,
  viewport: null,
  args: [
    `--app=${url}`,
    "--window-size=380,820",
    "--no-sandbox",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ],
});
try {
  const page = context.pages()[0] ?? (await context.waitForEvent("page"));
  if (credential) {
    // The UI keeps its development credential in the window's session storage.
    await page.evaluate((text) => globalThis.sessionStorage.setItem("kd-desk-dev-credential", text), credential);
    await page.reload();
  }
  const firstPaint = await poll(() => page.evaluate(FIRST_PAINT));
  const selector = credential ? "nav[aria-label=Areas]" : "input[type=password]";
  const seen = await poll(() => page.evaluate(seenAt, selector));
  process.stdout.write(
    `${JSON.stringify({ first_paint_epoch_ms: firstPaint, seen_epoch_ms: seen })}\n`,
  );
  process.stdin.resume();
  await new Promise((resolve) => process.stdin.on("end", resolve));
} finally {
  await context.close();
  rmSync(profile, { recursive: true, force: true });
}
