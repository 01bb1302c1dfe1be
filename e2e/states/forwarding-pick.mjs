// For scripts/screens.sh --state: the Forwarding area's pick step with a saved destination chosen,
// Forward my calls switched on with a number half typed, the greeting's own words typed.
export default async function pick(page, area) {
  if (area === "Forwarding") {
    await page.getByRole("button", { name: "Forward all calls" }).click();
    await page.getByRole("radio", { name: /Coastal Answering Service/ }).check();
    await page.getByRole("radio", { name: "Tomorrow 8 AM" }).click();
  } else if (area === "Forward my calls") {
    const on = page.getByRole("switch", { name: "Forward my calls" });
    if ((await on.getAttribute("aria-checked")) !== "true") await on.click();
    await page.getByRole("textbox", { name: "Forward to" }).fill("239-555-01");
  } else if (area === "Voicemail greeting") {
    await page.getByRole("radio", { name: "My own words" }).click();
    await page
      .getByRole("textbox", { name: "Your greeting" })
      .fill(
        "Hi, you've reached the front desk at Harbor Dental Care. Please leave your name, number and the best time to call back after the tone.",
      );
  }
}
