import { expect, test, type Page } from "@playwright/test";
import { HARBOR, resetService, SERVICE, signInAs } from "./desk";

// Forwarding, the banner on every screen, Forward my calls and the voicemail greeting against the
// stand-in: what is asked for first, then in force a few seconds later, and the banner following
// both at once.

// The phone system confirms a change about 4 s after it is asked for, and some tests wait for two.
test.describe.configure({ timeout: 60_000 });

test.beforeEach(async () => {
  await resetService();
});

/** Opens an area by its label, through More when the window is narrow enough for tabs. */
async function openArea(page: Page, label: string): Promise<void> {
  await page.locator(".nav-item, .tabbar .tab").first().waitFor();
  const item = page.locator(".nav-item, .tabbar .tab", { hasText: label }).first();
  if (!(await item.isVisible())) await page.locator(".tabbar .tab", { hasText: "More" }).click();
  await page.locator(".nav-item, .tabbar .tab", { hasText: label }).first().click();
}

const banner = (page: Page) => page.locator(".fwd-banner");
const nowCard = (page: Page) => page.locator(".fwd-now");

/** Asks the stand-in directly, as the owner, the way another computer would. */
async function asOwner(method: string, path: string, body?: unknown): Promise<unknown> {
  const login = await fetch(`${SERVICE}/api/desk/v1/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email: "owner@demo.velmaro.test", password: "demo-owner", device: "e2e" }),
  });
  const { token } = (await login.json()) as { token: string };
  const res = await fetch(`${SERVICE}/api/desk/v1/t/harbor-dental${path}`, {
    method,
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  expect(res.ok, `${method} ${path} answered ${res.status}`).toBe(true);
  return res.json();
}

test("forwarding on from the area shows the bar at once, becomes on, and goes off from the bar with the area open", async ({
  page,
}) => {
  await signInAs(page, "owner", HARBOR);
  await openArea(page, "Forwarding");
  await expect(nowCard(page)).toContainText("Calls ring here as usual");
  await expect(banner(page)).toHaveCount(0);

  await page.getByRole("button", { name: "Forward all calls" }).click();
  await page.getByRole("radio", { name: /Coastal Answering Service/ }).check();
  await page.getByRole("button", { name: "Review" }).click();
  await expect(page.getByText("2 voice numbers ring Coastal Answering Service")).toBeVisible();
  await expect(page.getByText("Faxes still arrive on the fax line")).toBeVisible();
  await page.getByRole("button", { name: "Turn forwarding on" }).click();

  // At once, through the signal, not at the banner's next 30-second look.
  await expect(banner(page)).toContainText("Turning forwarding on — calls still ring here", {
    timeout: 2_000,
  });
  await expect(page.getByRole("status").filter({ hasText: "was asked for" })).toBeVisible();
  await expect(nowCard(page)).toContainText("Turning on");

  await expect(nowCard(page)).toContainText("All calls go to Coastal Answering Service", { timeout: 12_000 });
  await expect(nowCard(page).locator(".pill")).toHaveText("On");
  await expect(page.getByText("was asked for", { exact: false })).toHaveCount(0);
  await expect(banner(page)).toContainText("All calls are going to Coastal Answering Service");
  await expect(banner(page)).toContainText("until you turn it off");

  await banner(page).getByRole("button", { name: "Turn off" }).click();
  await expect(nowCard(page)).toContainText("Calls ring here as usual", { timeout: 2_000 });
  await expect(banner(page)).toHaveCount(0);

  // The bar is on every screen, and Change brings the person back here.
  await page.getByRole("button", { name: "Forward all calls" }).click();
  await page.getByLabel("Or another number").fill("(239) 555-0177");
  await page.getByRole("button", { name: "Review" }).click();
  await page.getByRole("button", { name: "Turn forwarding on" }).click();
  await openArea(page, "Calls");
  await expect(banner(page)).toContainText("All calls are going to (239) 555-0177", { timeout: 12_000 });
  await banner(page).getByRole("button", { name: "Change" }).click();
  await expect(page.getByRole("heading", { name: "Forwarding", level: 1 })).toBeVisible();
});

test("the 17:00 cut-off follows the page's clock, and a refused destination keeps its fields", async ({
  page,
}) => {
  const today = new Date();
  await page.clock.install({
    time: new Date(today.getFullYear(), today.getMonth(), today.getDate(), 16, 58),
  });
  await signInAs(page, "owner", HARBOR);
  await openArea(page, "Forwarding");
  await page.getByRole("button", { name: "Forward all calls" }).click();
  const until = page.getByRole("radiogroup", { name: "Until" });
  await page.getByLabel("Or another number").fill("2395550177");
  await until.getByRole("radio", { name: "5:00 PM today" }).click();
  await expect(page.getByRole("button", { name: "Review" })).toBeEnabled();

  await page.clock.fastForward("01:30");
  await expect(page.getByRole("alert")).toHaveText("That end time has passed. Pick another.");
  await expect(until.getByRole("radio")).toHaveText(["I turn it off", "Tomorrow 8 AM"]);
  await expect(until.getByRole("radio", { name: "I turn it off" })).toHaveAttribute("aria-checked", "false");
  await expect(page.getByRole("button", { name: "Review" })).toBeDisabled();

  await page.getByRole("button", { name: "Back" }).click();
  await page.getByRole("button", { name: "Add", exact: true }).click();
  await page.getByLabel("Name").fill("Front desk");
  await page.getByLabel("Number", { exact: true }).fill("(239) 555-0100");
  await page.getByRole("button", { name: "Save" }).click();
  await expect(page.getByRole("alert")).toContainText("is one of this business's own numbers");
  await expect(page.getByLabel("Name")).toHaveValue("Front desk");
  await expect(page.getByLabel("Number", { exact: true })).toHaveValue("(239) 555-0100");
});

test("Sam's forwarding goes through applying to active, fails with a +1 900 number, and without an extension is a card", async ({
  page,
}) => {
  await signInAs(page, "agent");
  await openArea(page, "Forward my calls");
  const summary = page.locator(".myfwd-summary");
  await expect(summary).toContainText("Forwarding is off");
  await page.getByRole("switch", { name: "Forward my calls" }).click();
  await page.getByRole("textbox", { name: "Forward to" }).fill("239-555-014");
  await expect(page.getByRole("alert")).toHaveText("Ten digits, a US or Canadian number.");
  await page.getByRole("textbox", { name: "Forward to" }).fill("239-555-0142");
  await page.getByRole("button", { name: "Save" }).click();
  await expect(summary).toContainText("Turning forwarding on");
  await expect(summary).toContainText("Your calls go to (239) 555-0142", { timeout: 10_000 });
  await expect(page.getByText("Saved.")).toHaveCount(0);

  await page.getByRole("textbox", { name: "Forward to" }).fill("900-555-0142");
  await page.getByRole("button", { name: "Save" }).click();
  await expect(summary).toContainText("Turning forwarding on");
  await expect(summary).toContainText("Forwarding did not take", { timeout: 10_000 });
  await expect(summary).toContainText("premium-rate");

  await asOwner("PATCH", "/people/p-sam", { name: "Sam Rivera", extension: "" });
  await openArea(page, "Voicemail greeting");
  await openArea(page, "Forward my calls");
  await expect(page.getByText("No extension to forward")).toBeVisible();
  await expect(page.getByText("You have no extension, so there is nothing to forward.")).toBeVisible();
});

test("the greeting's preview really plays, and a save goes applying to active", async ({ page }) => {
  // Previews play from detached audio elements; this keeps a list of them to look at.
  await page.addInitScript(() => {
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function (this: HTMLMediaElement) {
      const w = window as unknown as { __played: HTMLMediaElement[] };
      (w.__played ??= []).push(this);
      return play.call(this);
    };
  });
  await signInAs(page, "agent");
  await openArea(page, "Voicemail greeting");
  await expect(
    page.getByRole("status").filter({ hasText: "Callers hear the standard greeting" }),
  ).toBeVisible();
  await page.getByRole("radio", { name: "My own words" }).click();
  const words = "Hi, you've reached Sam at Harbor Dental Care. Please leave a message after the tone.";
  await page.getByRole("textbox", { name: "Your greeting" }).fill(words);
  await expect(page.getByText(`${words.length}/600`)).toBeVisible();

  await page.getByRole("button", { name: "Hear it" }).click();
  await expect(page.getByRole("button", { name: "Stop" })).toBeVisible({ timeout: 15_000 });
  await expect
    .poll(() =>
      page.evaluate(() =>
        ((window as unknown as { __played?: HTMLMediaElement[] }).__played ?? []).some(
          (a) => !a.paused && a.currentTime > 0,
        ),
      ),
    )
    .toBe(true);
  await page.getByRole("button", { name: "Stop" }).click();
  await expect(page.getByRole("button", { name: "Stop" })).toHaveCount(0);

  await page.getByRole("button", { name: "Save" }).click();
  await expect(page.getByText("Saving your greeting…")).toBeVisible();
  await expect(page.getByText("Callers hear your greeting")).toBeVisible({ timeout: 15_000 });
  await expect(page.getByRole("button", { name: "Save" })).toBeDisabled();
});

test.describe("at 380 × 820", () => {
  test.use({ viewport: { width: 380, height: 820 } });

  test("forwarding to a saved destination puts up the short bar, and the bar turns it off", async ({
    page,
  }) => {
    await signInAs(page, "owner", HARBOR);
    await openArea(page, "Forwarding");
    await page.getByRole("button", { name: "Use Olivia's cell" }).click();
    await page.getByRole("button", { name: "Review" }).click();
    await page.getByRole("button", { name: "Turn forwarding on" }).click();
    await expect(banner(page)).toContainText("Turning forwarding on — calls still ring here");
    // Narrow: the second part is hidden and the first is cut rather than wrapped.
    await expect(banner(page).locator(".fwd-banner-more")).toBeHidden();
    const box = await banner(page).boundingBox();
    expect(box!.height).toBeLessThan(60);
    await expect(nowCard(page)).toContainText("All calls go to Olivia's cell", { timeout: 12_000 });
    await banner(page).getByRole("button", { name: "Turn off" }).click();
    await expect(banner(page)).toHaveCount(0);
    await expect(nowCard(page)).toContainText("Calls ring here as usual");
  });
});
