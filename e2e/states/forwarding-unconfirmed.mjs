// For scripts/screens.sh --state: business forwarding the phone system last confirmed hours ago,
// in the Forwarding area and in the banner.
const SERVICE = `http://127.0.0.1:${process.env.SCREENS_SERVICE_PORT ?? "3990"}`;

export default async function unconfirmed(page, area) {
  if (area !== "Forwarding") return;
  const res = await fetch(`${SERVICE}/__sim/forwarding-unconfirmed`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ hours: 3 }),
  });
  if (!res.ok) throw new Error(`the simulator answered ${res.status}`);
  // The window coming back into view is what makes the area and the banner look again.
  await page.evaluate(() => {
    globalThis.dispatchEvent(new Event("focus"));
    globalThis.document.dispatchEvent(new Event("visibilitychange"));
  });
  await page.locator(".fwd-banner", { hasText: "Calls should be going to" }).waitFor({ timeout: 10_000 });
  await page.locator(".fwd-now", { hasText: "Forwarding cannot be confirmed" }).waitFor({ timeout: 10_000 });
}
