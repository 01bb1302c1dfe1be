import { expect, test, type Page } from "@playwright/test";
import { HARBOR, hostCalls, hostEmit, installFakeHost, resetService, signIn, signInHere } from "./helpers";

// Telephone links handed over by the host (a fake one injected into the page): held until a business
// is open, then one confirmation before the stand-in rings the person's desk phone.

test.beforeEach(async () => {
  await resetService();
});

const confirmation = (page: Page) => page.getByRole("dialog", { name: "Call this number?" });

async function linkListening(page: Page): Promise<void> {
  await expect
    .poll(() =>
      page.evaluate(() =>
        (window as unknown as { __hostListeners(e: string): number }).__hostListeners("desk://link"),
      ),
    )
    .toBeGreaterThan(0);
}

test("a link that started the application waits for sign-in and a business, then rings the desk phone", async ({
  page,
}) => {
  await installFakeHost(page, { startLink: "tel:+1 (555) 010-0199" });
  await page.goto("/");
  // Inside the host the credential goes to the system's store: no development foot line.
  await expect(page.getByText(/Development build/)).toHaveCount(0);
  await expect(confirmation(page)).toHaveCount(0);

  const dials: string[] = [];
  page.on("request", (r) => {
    if (r.method() === "POST" && r.url().endsWith("/calls/dial")) dials.push(r.postData() ?? "");
  });
  await signIn(page, "owner", HARBOR);
  const dialog = confirmation(page);
  await expect(dialog).toBeVisible();
  await expect(dialog.getByText("(555) 010-0199")).toBeVisible();
  await expect(
    dialog.getByText(
      "Velmaro rings your desk phone first. Pick it up, and the call goes through from there. Nothing happens on this computer.",
    ),
  ).toBeVisible();
  expect(dials).toEqual([]);

  await dialog.getByRole("button", { name: "Ring my desk phone" }).click();
  await expect(dialog.getByRole("status")).toHaveText(/^Your desk phone \(ext\. \d+\) will ring\./);
  expect(dials.map((d) => JSON.parse(d))).toEqual([{ to: "+15550100199" }]);
  await expect(dialog.getByRole("button")).toHaveText(["Close"]);
  await dialog.getByRole("button", { name: "Close" }).click();
  await expect(dialog).toHaveCount(0);
});

test("a later link replaces the held one, and the confirmation closes on Escape or its backdrop", async ({
  page,
}) => {
  await installFakeHost(page);
  await page.goto("/");
  await linkListening(page);
  await hostEmit(page, "desk://link", "tel:555-0100;ext=12");
  await hostEmit(page, "desk://link", "callto://5550100200");
  await signInHere(page, "owner", HARBOR);
  const dialog = confirmation(page);
  await expect(dialog.getByText("(555) 010-0200")).toBeVisible();
  await expect(dialog.getByRole("button", { name: "Cancel" })).toBeFocused();
  await page.keyboard.press("Escape");
  await expect(dialog).toHaveCount(0);

  await hostEmit(page, "desk://link", "TEL:911");
  await expect(dialog.getByText("911")).toBeVisible();
  await page.mouse.click(5, 400);
  await expect(dialog).toHaveCount(0);

  // Not a number: dropped without a word.
  await hostEmit(page, "desk://link", "tel:555-CALL-NOW");
  await page.waitForTimeout(300);
  await expect(dialog).toHaveCount(0);
});

test("somebody who cannot start calls sees the number, the explanation and only Close", async ({ page }) => {
  await installFakeHost(page, { startLink: "tel:5550100199" });
  await signIn(page, "agent");
  const dialog = confirmation(page);
  await expect(dialog.getByText("(555) 010-0199")).toBeVisible();
  await expect(dialog.getByText(/^Your account can't start calls from Velmaro\./)).toBeVisible();
  await expect(dialog.getByRole("button")).toHaveText(["Close"]);
  await dialog.getByRole("button", { name: "Close" }).click();
  await expect(dialog).toHaveCount(0);
  expect(await hostCalls(page, "credential_save")).toHaveLength(1);
});
