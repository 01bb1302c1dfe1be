import { expect, test, type Page } from "@playwright/test";
import { HARBOR, openArea, resetService, signInAs } from "./desk";

// The contact form as the call detail opens it: a new contact with the far end's number, saved
// through the stand-in, refused without losing a word, and cancelled by Escape.

test.beforeEach(async () => {
  await resetService();
});

async function openUnknownCaller(page: Page): Promise<void> {
  await signInAs(page, "owner", HARBOR);
  await openArea(page, "Calls");
  // A table from 640 px, the row list below it.
  const row = page
    .getByRole("row", { name: "Details of the call with (239) 555-0199" })
    .or(page.locator(".calls-rows button", { hasText: "(239) 555-0199" }));
  await row.first().click();
  await page.getByRole("button", { name: "Add contact" }).click();
}

test("a caller saved as a contact: every rule on the way, a refusal that keeps what was typed", async ({
  page,
}) => {
  await openUnknownCaller(page);
  const form = page.getByRole("dialog", { name: "Add a contact" });
  const save = form.getByRole("button", { name: "Save contact" });
  await expect(form.getByLabel("Preferred number")).toHaveValue("(239) 555-0199");
  await expect(form.getByText("Calls and messages go here unless you pick another")).toBeVisible();
  await expect(save).toBeDisabled();

  await form.getByLabel("First name").fill("Pat");
  await expect(save).toBeEnabled();
  await expect(form.getByLabel(/^Company/)).toHaveAttribute("placeholder", "Where they work");

  // Enter adds a tag and never submits; the same tag in another case adds nothing.
  const tagBox = form.getByPlaceholder("New tag, then press Enter");
  await tagBox.fill("VIP");
  await tagBox.press("Enter");
  await tagBox.fill("vip");
  await tagBox.press("Enter");
  await expect(form.getByRole("button", { name: /^Remove the tag/ })).toHaveCount(1);
  await expect(form).toBeVisible();

  await form.getByRole("radio", { name: "A business" }).click();
  await expect(form.getByLabel("Business name")).toBeVisible();
  await expect(form.getByLabel(/^Company/)).toHaveAttribute("placeholder", "Vendor, insurer, lab…");
  await expect(save).toBeDisabled();
  await form.getByRole("radio", { name: "A person" }).click();
  await expect(form.getByLabel("First name")).toHaveValue("Pat");

  await expect(form.getByRole("switch", { name: "Share with the company" })).toHaveAttribute(
    "aria-checked",
    "true",
  );

  // A number somebody already has: the service's sentence, and nothing typed is lost.
  await form.getByRole("button", { name: "Add number" }).click();
  await form.getByLabel("Number 2", { exact: true }).fill("(239) 555-0142");
  await save.click();
  await expect(form.getByRole("alert")).toHaveText("(239) 555-0142 is already saved for Maria Lopez.");
  await expect(form.getByLabel("First name")).toHaveValue("Pat");
  await expect(form.getByRole("button", { name: "Remove the tag VIP" })).toBeVisible();

  await form.getByRole("button", { name: "Remove", exact: true }).click();
  await save.click();
  await expect(form).toBeHidden();
  const detail = page.getByRole("region", { name: "Call", exact: true });
  await expect(detail.getByRole("status")).toHaveText("Pat is saved.");
  await expect(detail.getByRole("button", { name: "Add contact" })).toHaveCount(0);
  // The list read again and knows the caller by name now.
  await expect(page.locator(".calls-rows").getByText("Pat", { exact: true }).first()).toBeVisible();
});

test("Escape or a press outside cancels; focus goes back to the button", async ({ page }) => {
  await openUnknownCaller(page);
  const form = page.getByRole("dialog", { name: "Add a contact" });
  await form.getByLabel("First name").fill("Someone");
  await page.keyboard.press("Escape");
  await expect(form).toBeHidden();
  await expect(page.getByRole("button", { name: "Add contact" })).toBeFocused();
  // The call stays open: Escape went to the dialog only.
  await expect(page.getByRole("region", { name: "Call", exact: true })).toBeVisible();

  await page.getByRole("button", { name: "Add contact" }).click();
  await page.mouse.click(5, 400);
  await expect(form).toBeHidden();
});

test("at the compact width the form takes the window less a margin, in one column", async ({ page }) => {
  await page.setViewportSize({ width: 600, height: 800 });
  await openUnknownCaller(page);
  const form = page.getByRole("dialog", { name: "Add a contact" });
  // The dialog scales in as it opens; measure it once its entrance has finished.
  await form.evaluate((el) => Promise.all(el.getAnimations({ subtree: true }).map((a) => a.finished)));
  const box = (await form.boundingBox())!;
  expect(Math.round(box.width)).toBe(584);
  expect(box.height).toBeLessThanOrEqual(800 * 0.92 + 1);
});
