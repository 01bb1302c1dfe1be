// A state for scripts/screens.sh: opens the first row of the area's list, so the pictures show an
// open item (beside the list from 1024 px, in its place below that).
//
//   scripts/screens.sh --areas calls,voicemail --state e2e/states/open-first-row.mjs
export default async function openFirstRow(page) {
  const row = page.locator(".shell-content tbody tr.row-button, .shell-content ul.rows button.row").first();
  if ((await row.count()) === 0) return;
  await row.click();
  await page
    .locator(".detail-pane")
    .first()
    .waitFor({ timeout: 5_000 })
    .catch(() => undefined);
  await page
    .waitForFunction(() => !globalThis.document.querySelector(".detail-pane .skeleton"), null, {
      timeout: 5_000,
    })
    .catch(() => undefined);
}
