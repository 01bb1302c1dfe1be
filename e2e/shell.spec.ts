import { expect, test, type Page } from "@playwright/test";
import { HARBOR, LAKESIDE, PEOPLE, resetService, signIn } from "./helpers";

// The shell in its three shapes, its keys, the connection pill and the account menu, against the
// stand-in in Chromium. Screenshots of each shape land in test-results for a look by eye.

test.beforeEach(async () => {
  await resetService();
});

const dock = (page: Page) => page.locator("nav.dock");
const title = (page: Page) => page.getByRole("heading", { level: 1 });
const navItem = (page: Page, name: RegExp | string) =>
  page.getByRole("navigation", { name: "Areas" }).getByRole("button", { name });

test("at 1300 px: the named sidebar with counts, the fold chevron remembered, the page header", async ({
  page,
}, info) => {
  await page.setViewportSize({ width: 1300, height: 860 });
  await signIn(page, "owner", HARBOR);
  await expect(dock(page)).not.toHaveClass(/dock-rail/);
  await expect(page.locator(".dock-brand-name")).toHaveText("Bayline Voice");
  await expect(page.locator(".dock-business")).toHaveText(HARBOR);
  await expect(title(page)).toHaveText("Home");
  await expect(page.getByText("What needs you now, and what has happened today.")).toBeVisible();
  // Counts sit where the live look puts them, and are part of each item's name.
  await expect(navItem(page, /^Voicemail, \d+ new$/)).toBeVisible();
  await expect(navItem(page, /^Home$/)).toHaveAttribute("aria-current", "page");
  await page.screenshot({ path: info.outputPath("sidebar-1300.png") });

  await page.getByRole("button", { name: "Collapse the menu" }).click();
  await expect(dock(page)).toHaveClass(/dock-rail/);
  await expect(page.locator("html")).toHaveClass(/rail/);
  // Back at the next start (somebody with two businesses picks one again each time).
  await page.reload();
  await page.getByRole("button", { name: new RegExp(HARBOR) }).click();
  await expect(page.getByRole("button", { name: "Expand the menu" })).toBeVisible();
  await page.getByRole("button", { name: "Expand the menu" }).click();
  await expect(page.locator("html")).not.toHaveClass(/rail/);
});

test("at 800 px: the icon rail with hover names, no chevron, and a smaller title", async ({ page }, info) => {
  await page.setViewportSize({ width: 800, height: 700 });
  await signIn(page, "owner", HARBOR);
  await expect(dock(page)).toHaveClass(/dock-rail/);
  await expect(page.getByRole("button", { name: /the menu$/ })).toHaveCount(0);
  await expect(navItem(page, "Contacts")).toHaveAttribute("title", "Contacts");
  await expect(title(page)).toHaveCSS("font-size", "24px");
  await page.screenshot({ path: info.outputPath("rail-800.png") });

  await navItem(page, "Contacts").click();
  await expect(title(page)).toHaveText("Contacts");
  await expect(page.getByText("The business's shared address book.")).toBeVisible();
});

test("at 380 px: four tabs and More, whose sheet lists the rest in their groups", async ({ page }, info) => {
  await page.setViewportSize({ width: 380, height: 820 });
  await signIn(page, "owner", HARBOR);
  const bar = page.locator("nav.tabbar");
  await expect(bar.locator(".tab-label")).toHaveText(["Home", "Calls", "Messaging", "Voicemail", "More"]);
  // No subtitle at this shape, and the account is a round button in the header.
  await expect(page.locator(".page-subtitle")).toHaveCount(0);
  await expect(
    page.locator(".page-header").getByRole("button", { name: `Signed in as ${PEOPLE.owner.name}` }),
  ).toBeVisible();
  await page.screenshot({ path: info.outputPath("tabs-380.png") });

  await bar.getByRole("button", { name: /^More/ }).click();
  const sheet = page.getByRole("dialog", { name: "More" });
  await expect(sheet).toBeVisible();
  await expect(sheet.getByRole("group", { name: "Business" })).toBeVisible();
  await expect(sheet.getByRole("button", { name: "Live calls" })).toBeFocused();
  await page.screenshot({ path: info.outputPath("more-380.png") });
  await page.keyboard.press("Escape");
  await expect(sheet).toHaveCount(0);
  await expect(bar.getByRole("button", { name: /^More/ })).toBeFocused();

  // A press on the dimmed backdrop closes it too, and focus still goes back to More.
  await bar.getByRole("button", { name: /^More/ }).click();
  await expect(sheet).toBeVisible();
  await page.mouse.click(190, 60);
  await expect(sheet).toHaveCount(0);
  await expect(bar.getByRole("button", { name: /^More/ })).toBeFocused();

  await bar.getByRole("button", { name: /^More/ }).click();
  await sheet.getByRole("button", { name: "Business hours" }).click();
  await expect(sheet).toHaveCount(0);
  await expect(title(page)).toHaveText("Business hours");
  await expect(bar.getByRole("button", { name: /^More/ })).toHaveAttribute("aria-current", "page");
});

test("a person with only their own calls sees neither Faxes nor the Business group", async ({ page }) => {
  await signIn(page, "agent");
  await expect(page.locator(".dock-brand-name")).toHaveText("Bayline Voice");
  const nav = page.getByRole("navigation", { name: "Areas" });
  await expect(nav.getByRole("button", { name: /^Calls/ })).toBeVisible();
  await expect(nav.getByRole("button", { name: /^Faxes/ })).toHaveCount(0);
  await expect(nav.getByRole("group", { name: "Business" })).toHaveCount(0);
  // Providers and Rooms need the calendar grant as well as the feature.
  await expect(nav.getByRole("button", { name: "Rooms" })).toHaveCount(0);
});

test("Providers and Rooms appear only for a business with them switched on", async ({ page }) => {
  await signIn(page, "owner", LAKESIDE);
  await expect(navItem(page, "Calendar")).toBeVisible();
  await expect(navItem(page, "Providers")).toHaveCount(0);
  await expect(navItem(page, "Rooms")).toHaveCount(0);
});

test("keyboard: Ctrl+digits follow the drawn order, Ctrl+N opens a new text, Ctrl+Alt does nothing", async ({
  page,
}) => {
  await signIn(page, "agent");
  // The agent's drawn order: Home, Calls, Live calls, Voicemail, Messaging, Follow-ups, Contacts.
  await page.keyboard.press("Control+7");
  await expect(title(page)).toHaveText("Contacts");
  await page.keyboard.press("Control+2");
  await expect(title(page)).toHaveText("Calls");
  await page.keyboard.press("Control+Alt+1");
  await page.keyboard.press("Control+Shift+1");
  await expect(title(page)).toHaveText("Calls");
  await page.keyboard.press("Control+n");
  await expect(title(page)).toHaveText("Messaging");
});

test("the pill reads Live, then Offline with the time of the last good look when the service drops", async ({
  page,
}) => {
  await signIn(page, "owner", LAKESIDE);
  const pill = page.locator(".conn-pill");
  await expect(pill).toHaveText("Live");
  await expect(pill).toHaveAttribute("title", "Connection to Velmaro: Live");

  await page.route("**/api/desk/v1/**", (route) => route.abort("connectionrefused"));
  await page.waitForTimeout(2_100);
  await page.evaluate(() => window.dispatchEvent(new Event("focus")));
  await expect(pill).toHaveText(/^Offline· as of \d{1,2}:\d{2}/, { timeout: 20_000 });
  await expect(pill).toHaveAttribute("title", /^Connection to Velmaro: Offline\. Counts last updated .+\.$/);

  await page.unroute("**/api/desk/v1/**");
  await page.waitForTimeout(2_100);
  await page.evaluate(() => window.dispatchEvent(new Event("focus")));
  await expect(pill).toHaveText("Live", { timeout: 20_000 });
});

test("the account menu: appearance applies at once, switches read back, Escape returns focus", async ({
  page,
}) => {
  await signIn(page, "owner", HARBOR);
  const chip = page.locator(".account-chip");
  await chip.click();
  const menu = page.getByRole("dialog", { name: "Account and this computer" });
  await expect(menu.getByText(PEOPLE.owner.name)).toBeVisible();
  await expect(menu.getByText("owner@demo.velmaro.test")).toBeVisible();
  await expect(menu.getByText(HARBOR)).toBeVisible();
  // Outside the packaged application there is no autostart switch.
  await expect(menu.getByRole("switch")).toHaveCount(2);

  await menu.getByRole("radio", { name: "Dark" }).click();
  await expect(page.locator("html")).toHaveClass(/dark/);
  await expect(menu.getByText("Remembered on this computer.")).toBeVisible();
  await menu.getByRole("switch", { name: "Keep on top" }).click();
  await expect(menu.getByText("Stays above other windows.")).toBeVisible();
  await page.keyboard.press("Escape");
  await expect(menu).toHaveCount(0);
  await expect(chip).toBeFocused();

  await page.reload();
  await expect(page.locator("html")).toHaveClass(/dark/);
  await page.getByRole("button", { name: new RegExp(HARBOR) }).click();
  await page.locator(".account-chip").click();
  await expect(menu.getByRole("switch", { name: "Keep on top" })).toHaveAttribute("aria-checked", "true");
  await menu.getByRole("radio", { name: "System" }).click();
  await expect(menu.getByText(/^Following .+, and changing when it does\.$/)).toBeVisible();
  await page.mouse.click(900, 400);
  await expect(menu).toHaveCount(0);
});

test("the caption carries the window buttons on every screen, and its close says it hides", async ({
  page,
}) => {
  await page.goto("/");
  const caption = page.locator("header.caption");
  await expect(caption).toHaveAttribute("data-drag-region", "");
  await expect(caption.getByRole("button")).toHaveCount(3);
  await expect(caption.getByRole("button", { name: "Close to the notification area" })).toHaveAttribute(
    "title",
    "Closing hides Velmaro. It keeps running so you still get notified.",
  );
  await signIn(page, "agent");
  await expect(caption.getByRole("button", { name: "Maximise" })).toBeVisible();
  await expect(caption.locator(".brand-mark")).toBeVisible();
});
