import { expect, test, type Page } from "@playwright/test";
import {
  HARBOR,
  LAKESIDE,
  PEOPLE,
  RECOVERY_CODES,
  accountBox,
  passwordBox,
  resetService,
  signIn,
  submitPassword,
  totp,
  wrongCode,
} from "./helpers";

// What a new person must be able to do before the shell: every way in, every way back, and what
// each refusal leaves on the screen.

test.beforeEach(async () => {
  await resetService();
});

const signInHeading = (page: Page) => page.getByRole("heading", { name: "Sign in", exact: true });
const codeHeading = (page: Page) => page.getByRole("heading", { name: "Two-step verification" });
const shellFor = (page: Page, name: string) =>
  page.getByRole("button", { name: `Signed in as ${name}` }).first();

async function toCodeStep(page: Page): Promise<void> {
  await page.goto("/");
  await submitPassword(page, "TwoStep@Demo.Velmaro.test", PEOPLE.twostep.password);
  await expect(codeHeading(page)).toBeVisible();
}

test("a password opens the picker for two businesses, the chosen one opens the shell, and Sign out returns", async ({
  page,
}) => {
  await page.goto("/");
  await expect(signInHeading(page)).toBeVisible();
  await expect(accountBox(page)).toBeFocused();
  // A development build says where it signs in, and that the sign-in stays in this window.
  await expect(
    page.getByText(/^Development build · .* · sign-in stays in this window only\.$/),
  ).toBeVisible();

  await submitPassword(page, "owner", PEOPLE.owner.password);
  await expect(page.getByRole("heading", { name: "Choose a business" })).toBeVisible();
  await expect(page.getByText("Signed in as owner@demo.velmaro.test")).toBeVisible();
  await expect(page.getByRole("button", { name: /Harbor Dental Care.*Bayline Voice/ })).toBeVisible();
  await expect(page.getByRole("button", { name: /Lakeside Plumbing & Heating.*Velmaro/ })).toBeVisible();

  await page.getByRole("button", { name: new RegExp(HARBOR) }).click();
  await expect(shellFor(page, PEOPLE.owner.name)).toBeVisible();
  await expect(page.getByRole("status").filter({ hasText: "Live" })).toBeVisible();

  await shellFor(page, PEOPLE.owner.name).click();
  await page
    .getByRole("dialog", { name: "Account and this computer" })
    .getByRole("button", { name: "Sign out" })
    .click();
  await expect(signInHeading(page)).toBeVisible();
  // Chosen, not ended: no notice.
  await expect(page.getByText("Your session ended")).toHaveCount(0);
  // A computer somebody signed out of never comes back signed in.
  await page.reload();
  await expect(signInHeading(page)).toBeVisible();
});

test("a password and an authenticator code open the one business without a picker", async ({ page }) => {
  await toCodeStep(page);
  await expect(page.getByText("Type the six-digit code from your authenticator app.")).toBeVisible();
  const verify = page.getByRole("button", { name: "Verify" });
  await expect(verify).toBeDisabled();
  // A pasted code with a blank in it is cleaned to its six digits.
  const code = totp();
  await page.getByLabel("Code", { exact: true }).fill(`${code.slice(0, 3)} ${code.slice(3)}`);
  await expect(page.getByLabel("Code", { exact: true })).toHaveValue(code);
  await verify.click();
  await expect(shellFor(page, PEOPLE.twostep.name)).toBeVisible();
  await expect(page.getByText("Choose a business")).toHaveCount(0);
  await expect(page.locator(".dock-brand-name")).toHaveText(LAKESIDE);
});

test("a recovery code typed in lower case with hyphens works", async ({ page }) => {
  await toCodeStep(page);
  await page.getByRole("button", { name: "Use a recovery code" }).click();
  await expect(page.getByText("Type one of your saved recovery codes. Each works once.")).toBeVisible();
  const box = page.getByLabel("Recovery code");
  await expect(box).toBeFocused();
  await box.fill(RECOVERY_CODES[0].toLowerCase());
  await expect(box).toHaveValue(RECOVERY_CODES[0]);
  await page.getByRole("button", { name: "Verify" }).click();
  await expect(shellFor(page, PEOPLE.twostep.name)).toBeVisible();
});

test("a wrong code keeps the code screen with the service's sentence and an empty box, then the right one works", async ({
  page,
}) => {
  await toCodeStep(page);
  const box = page.getByLabel("Code", { exact: true });
  await box.fill(wrongCode());
  await page.getByRole("button", { name: "Verify" }).click();
  await expect(page.getByRole("alert")).toBeVisible();
  await expect(codeHeading(page)).toBeVisible();
  await expect(box).toHaveValue("");
  await expect(box).toBeFocused();

  await box.fill(totp());
  await page.getByRole("button", { name: "Verify" }).click();
  await expect(shellFor(page, PEOPLE.twostep.name)).toBeVisible();
});

test("a ticket that has died sends the person back to the password, email kept, password emptied", async ({
  page,
}) => {
  await toCodeStep(page);
  // Reseeding forgets every ticket, as its expiry would.
  await resetService();
  await page.getByLabel("Code", { exact: true }).fill(totp());
  await page.getByRole("button", { name: "Verify" }).click();
  await expect(signInHeading(page)).toBeVisible();
  await expect(page.getByRole("alert")).toBeVisible();
  await expect(accountBox(page)).toHaveValue("TwoStep@Demo.Velmaro.test");
  await expect(passwordBox(page)).toHaveValue("");
  // The sentence came back from the code step: it does not mark the fields.
  await expect(accountBox(page)).not.toHaveAttribute("aria-invalid", "true");
});

test("Back from the code screen empties the password and shows no message", async ({ page }) => {
  await toCodeStep(page);
  await page.getByRole("button", { name: "Back" }).click();
  await expect(signInHeading(page)).toBeVisible();
  await expect(passwordBox(page)).toHaveValue("");
  await expect(accountBox(page)).toHaveValue("TwoStep@Demo.Velmaro.test");
  await expect(page.getByRole("alert")).toHaveCount(0);

  // Within the minute, the same account in another case gets the ticket it already has.
  await accountBox(page).fill("twostep@demo.velmaro.test");
  await passwordBox(page).fill(PEOPLE.twostep.password);
  await page.getByRole("button", { name: "Sign in", exact: true }).click();
  await expect(codeHeading(page)).toBeVisible();
  await page.getByLabel("Code", { exact: true }).fill(totp());
  await page.getByRole("button", { name: "Verify" }).click();
  await expect(shellFor(page, PEOPLE.twostep.name)).toBeVisible();
});

test("a refused password shows the service's sentence, marks both fields and keeps what was typed", async ({
  page,
}) => {
  await page.goto("/");
  await submitPassword(page, "owner", "not-the-password");
  const alert = page.getByRole("alert");
  await expect(alert).toBeVisible();
  await expect(alert).not.toHaveText("");
  await expect(accountBox(page)).toHaveAttribute("aria-invalid", "true");
  await expect(passwordBox(page)).toHaveAttribute("aria-invalid", "true");
  await expect(accountBox(page)).toHaveValue("owner");
  await expect(passwordBox(page)).toHaveValue("not-the-password");
});

test("single sign-on happens in the browser: wait, open the page again, Continue, and land at the picker", async ({
  page,
  context,
}) => {
  await page.goto("/");
  const popup = context.waitForEvent("page");
  await page.getByRole("button", { name: "Continue with Google" }).click();
  const start = await popup;
  await expect(page.getByRole("heading", { name: "Continue in your browser" })).toBeVisible();
  await expect(
    page.getByText("Sign in with Google in the page that opened, then press Continue there."),
  ).toBeVisible();
  await expect(page.getByText("Waiting for you to finish…")).toBeVisible();
  // Only the challenge leaves the window: an S256 hash, 43 characters.
  expect(start.url()).toMatch(/\/sso\/google\/start\?challenge=[A-Za-z0-9_-]{43}$/);

  const again = context.waitForEvent("page");
  await page.getByRole("button", { name: "Open the page again" }).click();
  const second = await again;
  expect(second.url()).toBe(start.url());
  await second.close();

  await start.getByRole("button", { name: "Continue" }).click();
  await expect(page.getByRole("heading", { name: "Choose a business" })).toBeVisible({ timeout: 10_000 });
  await start.close();
});

test("Cancel ends the browser wait and brings the form back with no message", async ({ page, context }) => {
  await page.goto("/");
  const popup = context.waitForEvent("page");
  await page.getByRole("button", { name: "Continue with Microsoft" }).click();
  await popup;
  await page.getByRole("button", { name: "Cancel" }).click();
  await expect(signInHeading(page)).toBeVisible();
  await expect(page.getByRole("alert")).toHaveCount(0);
});

test("a person with no businesses sees the empty picker and can sign out", async ({ page }) => {
  await page.goto("/");
  await submitPassword(page, "nobusiness", PEOPLE.nobusiness.password);
  await expect(page.getByText("No businesses on this account")).toBeVisible();
  await expect(page.getByText("Whoever set up your account can add you to one.")).toBeVisible();
  // The caption's power glyph stands before the window buttons.
  const captionButtons = page.locator(".caption-buttons button");
  await expect(captionButtons).toHaveCount(4);
  await expect(captionButtons.first()).toHaveAttribute("aria-label", "Sign out");
  await page.locator(".picker-signout").click();
  await expect(signInHeading(page)).toBeVisible();
});

test("a session ended by the service lands on the form with one notice and one notification", async ({
  page,
  context,
}) => {
  await context.grantPermissions(["notifications"]);
  await page.addInitScript(() => {
    const shown: string[] = [];
    (window as unknown as { __shown: string[] }).__shown = shown;
    const Real = window.Notification;
    class Counting extends Real {
      constructor(title: string, options?: NotificationOptions) {
        super(title, options);
        shown.push(`${title} / ${options?.body ?? ""}`);
      }
    }
    Object.defineProperty(window, "Notification", { value: Counting });
  });
  await signIn(page, "owner", HARBOR);
  // Every token dies with a reseed; the look, the stream and the attention counts all get 401s.
  await resetService();
  // Coming back to the window makes the live look ask at once (once two seconds have passed since
  // its last look, so one return does not ask twice).
  await page.waitForTimeout(2_500);
  await page.evaluate(() => window.dispatchEvent(new Event("focus")));
  await expect(
    page.getByText("Your session ended, so Velmaro signed you out. Sign in again to carry on."),
  ).toBeVisible({
    timeout: 20_000,
  });
  await expect(signInHeading(page)).toBeVisible();
  await page.waitForTimeout(1_000);
  const shown = await page.evaluate(() => (window as unknown as { __shown: string[] }).__shown);
  expect(shown).toEqual(["Signed out of Velmaro / Open Velmaro to sign in again."]);
});
