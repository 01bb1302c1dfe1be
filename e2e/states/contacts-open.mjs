// A state for scripts/screens.sh: opens a contact with most of its card filled in (Maria Lopez at
// Harbor Dental Care, else the first row), beside the table from 1024 px and in its place below.
//
//   scripts/screens.sh --areas contacts --state e2e/states/contacts-open.mjs
export default async function openContact(page) {
  const named = page.getByRole("row", { name: "Open Maria Lopez" });
  const row = (await named.count())
    ? named
    : page.locator(".shell-content tbody tr.row-button, .shell-content ul.rows button.row").first();
  if ((await row.count()) === 0) return;
  await row.click();
  await page
    .getByRole("region", { name: "Recent activity" })
    .waitFor({ timeout: 5_000 })
    .catch(() => undefined);
}
