import { expect, test, type Page } from "@playwright/test";
import { HARBOR, openArea, resetService, signInAs } from "./desk";
import {
  expectNoClippedText,
  expectNoOverflow,
  expectPagerOneLine,
  expectReadableText,
} from "./layout-helpers";

// The built screens at the window's three shapes (380 × 820 as it first opens, the rail at 800,
// the sidebar at 1300): nothing scrolls sideways, pagers stay on one line, no text is cut bare.

test.beforeEach(async () => {
  await resetService();
});

const SIZES = [
  [380, 820],
  [800, 860],
  [1300, 860],
] as const;

/** Runs the checks at every size; a resize redraws the screen, so each waits for it to settle. */
async function atEverySize(page: Page, check: (width: number) => Promise<void>): Promise<void> {
  for (const [width, height] of SIZES) {
    await page.setViewportSize({ width, height });
    await expect(async () => check(width)).toPass({ timeout: 5_000 });
  }
}

async function listChecks(page: Page) {
  await expectNoOverflow(page);
  await expectPagerOneLine(page);
  await expectNoClippedText(page, ".shell-content");
}

test("Home: the figures and Needs you fit every shape", async ({ page }) => {
  await signInAs(page, "owner", HARBOR);
  await expect(page.locator(".home-row").first()).toBeVisible();
  await atEverySize(page, async () => {
    await expectNoOverflow(page);
    await expectNoClippedText(page, ".shell-content");
    // The figures share one row evenly, or two rows of two where four would be too narrow.
    const tops = await page
      .locator(".home-tile")
      .evaluateAll((els) => els.map((el) => Math.round(el.getBoundingClientRect().top)));
    const widths = await page
      .locator(".home-tile")
      .evaluateAll((els) => els.map((el) => Math.round(el.getBoundingClientRect().width)));
    expect(new Set(tops).size).toBeLessThanOrEqual(2);
    expect(Math.max(...widths) - Math.min(...widths)).toBeLessThanOrEqual(1);
    // ... and fill it to the edge of the list under them.
    const rowEnd = await page
      .locator(".home-tile")
      .evaluateAll((els) => Math.max(...els.map((el) => el.getBoundingClientRect().right)));
    const listEnd = (await page.locator(".home-needs").boundingBox())!;
    expect(Math.abs(rowEnd - (listEnd.x + listEnd.width))).toBeLessThanOrEqual(1);
  });
});

test("Calls: the table, the row list and an open call fit every shape", async ({ page }) => {
  await signInAs(page, "owner", HARBOR);
  await openArea(page, "Calls");
  await expect(page.getByRole("navigation", { name: "Pages" })).toBeVisible();
  await atEverySize(page, () => listChecks(page));

  await page.setViewportSize({ width: 1300, height: 860 });
  await page
    .getByRole("row", { name: /^Details of the call with / })
    .first()
    .click();
  await expect(page.getByRole("region", { name: "Call", exact: true })).toBeVisible();
  await atEverySize(page, async (width) => {
    await expectNoOverflow(page);
    await expectNoClippedText(page, ".shell-content");
    // Beside the list from 1024 px, its pager still one line.
    if (width >= 1024) await expectPagerOneLine(page);
  });
});

test("Voicemail: the table, the row list and an open message fit every shape", async ({ page }) => {
  await signInAs(page, "owner", HARBOR);
  await openArea(page, "Voicemail");
  await expect(page.getByRole("navigation", { name: "Pages" })).toBeVisible();
  await atEverySize(page, () => listChecks(page));

  await page.setViewportSize({ width: 1300, height: 860 });
  await page
    .getByRole("row", { name: /^Open the message from / })
    .first()
    .click();
  await expect(page.getByRole("region", { name: "Message", exact: true })).toBeVisible();
  await atEverySize(page, async (width) => {
    await expectNoOverflow(page);
    await expectNoClippedText(page, ".shell-content");
    if (width >= 1024) await expectPagerOneLine(page);
  });
});

test("the navigation is all in reach: the whole rail at 800 × 860, a fading edge on a cut sidebar", async ({
  page,
}) => {
  await page.setViewportSize({ width: 800, height: 860 });
  await signInAs(page, "owner", HARBOR);
  const items = page.locator("nav.dock .nav-item");
  await expect(items.first()).toBeVisible();
  for (const item of await items.all()) await expect(item).toBeInViewport({ ratio: 1 });

  await page.setViewportSize({ width: 1300, height: 860 });
  await expect(page.locator("nav.dock")).not.toHaveClass(/dock-rail/);
  const list = page.locator(".dock-scroll");
  // Either every item fits, or the list marks the edge past which more lies.
  await expect(async () => {
    const { cut, marked } = await list.evaluate((el) => ({
      cut: el.scrollHeight > el.clientHeight + 1,
      marked: el.hasAttribute("data-more-end"),
    }));
    expect(marked).toBe(cut);
  }).toPass();
});

test("the account menu keeps the popovers' gap from the chip and from the header button", async ({
  page,
}) => {
  const gapBelow = async (trigger: string) => {
    await page.locator(trigger).click();
    const menu = page.getByRole("dialog", { name: "Account and this computer" });
    await expect(menu).toBeVisible();
    // Measured where it comes to rest, after its entrance.
    await menu.evaluate((el) => Promise.all(el.getAnimations().map((a) => a.finished)));
    const [m, t] = [await menu.boundingBox(), await page.locator(trigger).boundingBox()];
    await page.keyboard.press("Escape");
    await expect(menu).toBeHidden();
    return { above: t!.y - (m!.y + m!.height), below: m!.y - (t!.y + t!.height) };
  };
  await signInAs(page, "owner", HARBOR);
  expect((await gapBelow(".account-chip")).above).toBeGreaterThanOrEqual(4);
  await page.setViewportSize({ width: 380, height: 820 });
  expect((await gapBelow(".account-button")).below).toBeGreaterThanOrEqual(4);
});

test("the sign-in form reads in both themes, its Sign in too while it cannot be pressed", async ({
  page,
}) => {
  for (const theme of ["light", "dark"] as const) {
    await page.emulateMedia({ colorScheme: theme });
    await page.goto("/");
    await expect(page.getByRole("button", { name: "Sign in" })).toBeDisabled();
    await expectReadableText(page, "body");
  }
});

for (const theme of ["light", "dark"] as const) {
  test(`words read against their ground in the ${theme} theme: the lists, an open item, the navigation`, async ({
    page,
  }) => {
    const FRAME = ".shell-content, .page-header, nav.dock, nav.tabbar";
    await page.emulateMedia({ colorScheme: theme });
    await signInAs(page, "owner", HARBOR);
    await expect(page.locator(".home-row").first()).toBeVisible();
    await expectReadableText(page, FRAME);
    for (const [area, row] of [
      ["Calls", /^Details of the call with /],
      ["Voicemail", /^Open the message from /],
    ] as const) {
      await openArea(page, area);
      await expect(page.getByRole("navigation", { name: "Pages" })).toBeVisible();
      await expectReadableText(page, FRAME);
      // An open item picks its row out in the list beside it.
      await page.getByRole("row", { name: row }).first().click();
      await expect(page.locator(".detail-pane")).toBeVisible();
      await expectReadableText(page, FRAME);
    }
    await page.setViewportSize({ width: 380, height: 820 });
    await expect(page.locator("nav.tabbar")).toBeVisible();
    await expectReadableText(page, FRAME);
  });
}
