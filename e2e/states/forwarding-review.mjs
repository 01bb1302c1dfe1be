// For scripts/screens.sh --state: the Forwarding area's review step, for a saved destination.
export default async function review(page, area) {
  if (area !== "Forwarding") return;
  await page.getByRole("button", { name: "Forward all calls" }).click();
  await page.getByRole("radio", { name: /Coastal Answering Service/ }).check();
  await page.getByRole("button", { name: "Review" }).click();
}
