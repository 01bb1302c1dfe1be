import { readFile } from "node:fs/promises";
import { expect, test, type Download, type Page } from "@playwright/test";
import { HARBOR, openArea, resetService, SERVICE, signInAs } from "./desk";
import { LAKESIDE } from "./helpers";

// Contacts against the stand-in in Chromium: a contact opened and worked through every action, a
// bulk delete with a refusal, the service's export saved once, an import with skips and rejects from
// a Windows-1252 file, a book larger than one answer, and the agent who may only look.

test.beforeEach(async () => {
  await resetService();
});

async function openContacts(
  page: Page,
  who: "owner" | "agent" = "owner",
  business: string | undefined = HARBOR,
) {
  await signInAs(page, who, who === "owner" ? business : undefined);
  await openArea(page, "Contacts");
  await expect(page.getByRole("tablist", { name: "Which contacts" })).toBeVisible();
}

/** A write through the service's API as the owner, as another window would make it. */
async function asOwner(method: string, path: string): Promise<void> {
  const login = await fetch(`${SERVICE}/api/desk/v1/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email: "owner@demo.velmaro.test", password: "demo-owner" }),
  });
  const { token } = (await login.json()) as { token: string };
  const res = await fetch(`${SERVICE}/api/desk/v1${path}`, {
    method,
    headers: { Authorization: `Bearer ${token}` },
  });
  expect(res.ok, `${method} ${path} answered ${res.status}`).toBe(true);
}

async function contactId(page: Page, name: string): Promise<string> {
  return (await page.getByRole("row", { name: `Open ${name}` }).getAttribute("data-id"))!;
}

const card = (page: Page) => page.getByRole("region", { name: "Contact", exact: true });
const status = (page: Page) => page.locator(".ct-list").getByRole("status");

test("a contact worked through: call, text, edit, who sees it and archive", async ({ page }) => {
  await openContacts(page);
  await expect(page.getByRole("tab", { name: "Company contacts 9" })).toHaveAttribute(
    "aria-selected",
    "true",
  );
  await expect(page.getByText("Showing 9 of 9")).toBeVisible();

  await page.getByRole("row", { name: "Open Maria Lopez" }).click();
  const c = card(page);
  await expect(c.getByText("maria.lopez@example.com")).toBeVisible();
  await expect(c.getByRole("region", { name: "Recent activity" })).toContainText("Inbound");

  // Call: the desk phone rings only after the confirmation.
  await c.getByRole("button", { name: "Call", exact: true }).click();
  const dial = page.getByRole("dialog", { name: "Call this number?" });
  await expect(dial).toContainText("(239) 555-0142");
  await dial.getByRole("button", { name: "Ring my desk phone" }).click();
  await expect(dial.getByRole("status")).toBeVisible();
  await dial.getByRole("button", { name: "Close" }).click();

  // A second number rings through the same confirmation.
  await c.getByRole("button", { name: /^Ring my desk phone and call this number: \(239\) 555-0143/ }).click();
  await expect(page.getByRole("dialog", { name: "Call this number?" })).toContainText("(239) 555-0143");
  await page
    .getByRole("dialog", { name: "Call this number?" })
    .getByRole("button", { name: "Cancel" })
    .click();

  // Text hands the number to Messaging.
  await c.getByRole("button", { name: "Text", exact: true }).click();
  await expect(page.locator(".nav-item[data-area='messages']")).toHaveAttribute("aria-current", "page");
  expect(await page.evaluate(() => localStorage.getItem("kd-desk-messaging-mode"))).toBe("messages");
  await openArea(page, "Contacts");
  await page.getByRole("row", { name: "Open Maria Lopez" }).click();

  // Edit through the contact form; the card reads the contact again.
  await c.getByRole("button", { name: "Edit", exact: true }).click();
  const form = page.getByRole("dialog", { name: "Edit contact" });
  await form.getByLabel(/^Job title/).fill("Office manager");
  await form.getByRole("button", { name: "Save contact" }).click();
  await expect(form).toBeHidden();
  await expect(status(page)).toHaveText("Maria Lopez is updated.");
  await expect(c.getByText("Office manager", { exact: true })).toBeVisible();
  await expect(page.getByRole("row", { name: "Open Maria Lopez" })).toContainText("Office manager");

  // Only me, and back; the tabs' sizes follow.
  await c.getByRole("button", { name: "Make this mine alone" }).click();
  await expect(status(page)).toHaveText("Only you see Maria Lopez now.");
  await expect(c.getByText("Only you see this contact")).toBeVisible();
  await expect(page.getByRole("tab", { name: "My contacts 2" })).toBeVisible();
  await c.getByRole("button", { name: "Move to company contacts" }).click();
  await expect(status(page)).toHaveText("Maria Lopez is shared with the company now.");
  await expect(c.getByText("Shared with the company")).toBeVisible();
  await expect(page.getByRole("tab", { name: "My contacts 1" })).toBeVisible();

  await c.getByRole("button", { name: "Archive contact" }).click();
  const ask = page.getByRole("alertdialog", { name: "Archive contact" });
  await expect(ask).toContainText("Archive Maria Lopez? They leave your contacts");
  await ask.getByRole("button", { name: "Archive contact" }).click();
  await expect(status(page)).toHaveText("Maria Lopez is archived.");
  await expect(card(page)).toBeHidden();
  await expect(page.getByRole("row", { name: "Open Maria Lopez" })).toHaveCount(0);
  await expect(page.getByRole("tab", { name: "Company contacts 8" })).toBeVisible();
});

test("bulk delete names the refusal and closes the open contact it deleted; export saves one file", async ({
  page,
}) => {
  await openContacts(page);
  await page.getByRole("checkbox", { name: "Select James Okafor" }).check();
  await page.getByRole("checkbox", { name: "Select Grace Bell" }).check();
  await page.getByRole("row", { name: "Open James Okafor" }).click();
  await expect(card(page)).toContainText("James Okafor");
  // Another window archives one of the two first.
  await asOwner("DELETE", `/t/harbor-dental/contacts/${await contactId(page, "Grace Bell")}`);

  const bar = page.getByRole("toolbar", { name: "Actions for the selected rows" });
  await expect(bar).toContainText("2 contacts selected");
  await bar.getByRole("button", { name: "Delete" }).click();
  await bar.getByRole("button", { name: "Delete 2" }).click();
  await expect(page.locator(".ct-list").getByRole("alert")).toHaveText(
    "1 of 2 could not be deleted. Grace Bell: That contact isn't in your contacts.",
  );
  await expect(card(page)).toBeHidden();
  await expect(page.getByRole("row", { name: /^Open (James Okafor|Grace Bell)$/ })).toHaveCount(0);

  const got: Download[] = [];
  page.on("download", (d) => got.push(d));
  await page.getByRole("button", { name: "Export CSV" }).click();
  await expect.poll(() => got.length).toBe(1);
  expect(got[0].suggestedFilename()).toBe("contacts-harbor-dental.csv");
  const text = (await readFile((await got[0].path())!)).toString("utf8");
  expect(text).toContain("First name,Last name");
  expect(text).toContain("Ben,Owens");
  await page.waitForTimeout(500);
  expect(got).toHaveLength(1);
  // The next action clears the error line.
  await expect(page.locator(".ct-list").getByRole("alert")).toHaveCount(0);
});

test("an import from a Windows-1252 file: skips, rejects, a mapping that moves the figures", async ({
  page,
}) => {
  await openContacts(page);
  await page.getByRole("button", { name: "Import CSV" }).click();
  const dialog = page.getByRole("dialog", { name: "Import contacts from a CSV" });
  await dialog.getByLabel("Choose a CSV file").setInputFiles("e2e/fixtures/contacts-windows-1252.csv");

  await expect(dialog.getByText("4 rows · 5 columns")).toBeVisible();
  const figure = (label: string) => dialog.locator(".ct-figure", { hasText: label }).locator("dd");
  await expect(figure("Will be created")).toHaveText("2");
  await expect(figure("Already exist")).toHaveText("1");
  await expect(figure("Cannot be read")).toHaveText("1");
  await expect(dialog.getByRole("row", { name: /First name/ })).toContainText("José, Priya, Maria, Nadia");
  await expect(dialog.getByRole("region", { name: "1 already in your contacts" })).toContainText(
    "Maria Lopez",
  );
  await expect(dialog.getByRole("region", { name: "1 row that cannot be imported" })).toContainText(
    "It has no phone number.",
  );

  const mobile = dialog.getByRole("combobox", { name: "What Mobile becomes" });
  await expect(mobile).toHaveValue("phone");
  await mobile.selectOption({ label: "Do not import" });
  await expect(figure("Will be created")).toHaveText("0");
  await expect(figure("Cannot be read")).toHaveText("4");
  await expect(dialog.getByRole("button", { name: "Import 0 contacts" })).toBeDisabled();
  await mobile.selectOption({ label: "Phone · preferred" });
  await expect(figure("Will be created")).toHaveText("2");

  await dialog.getByRole("button", { name: "Import 2 contacts" }).click();
  const done = page.getByRole("dialog", { name: "2 contacts added" });
  await expect(done).toContainText(
    "1 already existed and were left exactly as they were. 1 could not be read and were not imported. Nothing was merged into an existing contact.",
  );
  await done.getByRole("button", { name: "View contacts" }).click();
  await expect(page.getByRole("row", { name: "Open José Ortega" })).toBeVisible();
});

test("Lakeside's book is larger than one answer: the service finds a contact past the first 500", async ({
  page,
}) => {
  await openContacts(page, "owner", LAKESIDE);
  await expect(page.getByText("Showing 500 of 545")).toBeVisible();
  await expect(page.getByText("Showing the first 500 — search to reach the rest.")).toBeVisible();
  await expect(page.getByRole("navigation", { name: "Pages" })).toContainText("1–25 of 500+ contacts");

  const search = page.getByRole("searchbox", { name: "Search name, company, number, tag" });
  await search.fill("zoe usman");
  await expect(page.getByRole("row", { name: "Open Zoe Usman" })).toBeVisible();
  await expect(page.getByText("1 matching")).toBeVisible();
  await expect(page.getByText("Showing the first 500 — search to reach the rest.")).toHaveCount(0);

  await page.getByRole("button", { name: "Clear search" }).click();
  await expect(page.getByText("Showing the first 500 — search to reach the rest.")).toBeVisible();
  await expect(page.getByRole("row", { name: "Open Zoe Usman" })).toHaveCount(0);
});

test("Sam may look but not change: no export or import, and a form he cannot change", async ({ page }) => {
  await openContacts(page, "agent");
  await expect(page.getByRole("row", { name: "Open Maria Lopez" })).toBeVisible();
  await expect(page.getByRole("button", { name: "Export CSV" })).toHaveCount(0);
  await expect(page.getByRole("button", { name: "Import CSV" })).toHaveCount(0);
  await expect(page.getByRole("checkbox", { name: "Select Maria Lopez" })).toHaveCount(0);

  await page.getByRole("row", { name: "Open Maria Lopez" }).click();
  await expect(card(page).getByRole("button", { name: "Archive contact" })).toHaveCount(0);
  await expect(card(page).getByRole("button", { name: "Call", exact: true })).toHaveCount(0);
  await card(page).getByRole("button", { name: "Edit", exact: true }).click();
  const form = page.getByRole("dialog", { name: "Edit contact" });
  await expect(
    form.getByText("Only an administrator, or whoever added it, can change this contact."),
  ).toBeVisible();
  await expect(form.getByLabel("First name")).toBeDisabled();
  await expect(form.getByRole("button", { name: "Save contact" })).toBeDisabled();
});

test("the main path at 380 × 820: rows, a contact in place of the list, and back", async ({ page }) => {
  await page.setViewportSize({ width: 380, height: 820 });
  await signInAs(page, "owner", HARBOR);
  // Contacts lives under "More" in a narrow window's tabs.
  await page.locator(".tabbar .tab", { hasText: "More" }).click();
  await page.locator(".more-sheet .nav-item", { hasText: "Contacts" }).click();
  await expect(page.getByRole("button", { name: "Export CSV" })).toHaveCount(0);
  await expect(page.getByRole("button", { name: "Add", exact: true })).toBeVisible();
  await page.locator(".ct-rows button", { hasText: "Tom Becker" }).scrollIntoViewIfNeeded();

  await page.locator(".ct-rows button", { hasText: "Maria Lopez" }).click();
  await expect(card(page)).toContainText("maria.lopez@example.com");
  await expect(page.locator(".ct-rows")).toHaveCount(0);
  await card(page).getByRole("button", { name: "Call", exact: true }).click();
  await expect(page.getByRole("dialog", { name: "Call this number?" })).toContainText("(239) 555-0142");
  await page
    .getByRole("dialog", { name: "Call this number?" })
    .getByRole("button", { name: "Cancel" })
    .click();
  await card(page).getByRole("button", { name: "Back to contacts" }).click();
  await expect(page.locator(".ct-rows button", { hasText: "Maria Lopez" })).toBeVisible();
});
