// For scripts/screens.sh --state: business forwarding in force with the banner up (Forwarding), and
// what the other two areas look like once saved (Forward my calls active, the greeting saving).
export default async function on(page, area) {
  if (area === "Forwarding") {
    await page.getByRole("button", { name: "Forward all calls" }).click();
    await page.getByRole("radio", { name: /Coastal Answering Service/ }).check();
    await page.getByRole("radio", { name: "Tomorrow 8 AM" }).click();
    await page.getByRole("button", { name: "Review" }).click();
    await page.getByRole("button", { name: "Turn forwarding on" }).click();
    await page.locator(".fwd-now .pill", { hasText: "On" }).waitFor({ timeout: 15_000 });
    await page.locator(".fwd-banner", { hasText: "All calls are going to" }).waitFor({ timeout: 15_000 });
  } else if (area === "Forward my calls") {
    const on = page.getByRole("switch", { name: "Forward my calls" });
    if ((await on.getAttribute("aria-checked")) !== "true") await on.click();
    await page.getByRole("textbox", { name: "Forward to" }).fill("(239) 555-0142");
    await page.getByRole("button", { name: "Save" }).click();
    await page.getByText("Your calls go to (239) 555-0142").waitFor({ timeout: 15_000 });
  } else if (area === "Voicemail greeting") {
    await page.getByRole("radio", { name: "My own words" }).click();
    await page
      .getByRole("textbox", { name: "Your greeting" })
      .fill(
        "Hi, you've reached the front desk at Harbor Dental Care. Please leave a message after the tone.",
      );
    await page.getByRole("button", { name: "Save" }).click();
    await page.getByText("Saving your greeting…").waitFor();
  }
}
