import { readFile } from "node:fs/promises";
import { expect, test, type Download, type Page } from "@playwright/test";
import { HARBOR, openArea, resetService, signInAs } from "./desk";
import { wheelToLastRow } from "./layout-helpers";

// The call history and one call's detail against the stand-in, with its real MP3 recordings played
// by Chromium and downloads saved the way a person's would be.

test.beforeEach(async () => {
  await resetService();
});

async function openCalls(page: Page, who: "owner" | "agent" = "owner"): Promise<void> {
  await signInAs(page, who, who === "owner" ? HARBOR : undefined);
  await openArea(page, "Calls");
  await expect(page.getByRole("navigation", { name: "Pages" })).toBeVisible();
}

/** Collects every download the page starts, so a test can say there was exactly one. */
function downloads(page: Page): Download[] {
  const seen: Download[] = [];
  page.on("download", (d) => seen.push(d));
  return seen;
}

const recordingRequests = (page: Page) => {
  const seen: string[] = [];
  page.on("request", (r) => {
    if (/\/calls\/[^/]+\/recording$/.test(new URL(r.url()).pathname)) seen.push(r.url());
  });
  return seen;
};

test.describe("the list", () => {
  test("filters with their counts, search, sort and the 200 cap", async ({ page }) => {
    await openCalls(page);
    const filters = page.getByRole("radiogroup", { name: "Which calls" });
    await expect(filters.getByRole("radio")).toHaveText([
      /^Any outcome\d+$/,
      /^Unanswered\d+$/,
      /^Left a message\d+$/,
      /^Recorded\d+$/,
      /^Flagged\d+$/,
    ]);
    await expect(page.getByRole("navigation", { name: "Pages" })).toContainText("+ calls");
    await expect(
      page.getByText("Showing the latest 200. Narrow the filters to see older ones."),
    ).toBeVisible();

    const recorded = filters.getByRole("radio", { name: /^Recorded/ });
    const count = Number((await recorded.textContent())!.replace(/\D/g, ""));
    await recorded.click();
    await expect(recorded).toHaveAttribute("aria-checked", "true");
    await expect(page.locator(".table-bar-count")).toHaveText(`${count} calls`);

    await page.getByRole("searchbox", { name: "Search a name or number" }).fill("maria");
    await expect(page.locator(".table-bar-count")).toHaveText(new RegExp(`^\\d+ of ${count} calls$`));
    await expect(page.getByRole("row", { name: /^Details of the call with / }).first()).toHaveAccessibleName(
      "Details of the call with Maria Lopez",
    );

    await page.getByRole("searchbox", { name: "Search a name or number" }).fill("nobody-at-all");
    await expect(page.getByText("No calls match “nobody-at-all”")).toBeVisible();
    await page.getByRole("button", { name: "Clear search" }).last().click();

    const duration = page.getByRole("columnheader", { name: "Duration" });
    await duration.getByRole("button").click();
    await expect(duration).toHaveAttribute("aria-sort", "ascending");
    await duration.getByRole("button").click();
    await expect(duration).toHaveAttribute("aria-sort", "descending");
  });

  test("rows per page are remembered", async ({ page }) => {
    await openCalls(page);
    await page.getByRole("combobox", { name: "Rows per page" }).selectOption("50");
    await expect(page.getByRole("row", { name: /^Details of the call with / })).toHaveCount(50);
    await page.reload();
    await page.getByRole("button", { name: HARBOR }).click();
    await openArea(page, "Calls");
    await expect(page.getByRole("combobox", { name: "Rows per page" })).toHaveValue("50");
  });

  test("the row player fetches on the first press only and plays the real recording", async ({ page }) => {
    await openCalls(page);
    const asked = recordingRequests(page);
    const row = page.getByRole("row", { name: "Details of the call with Maria Lopez" }).nth(1);
    const button = row.getByRole("button", { name: /the recording of the call with Maria Lopez$/ });
    const readout = row.locator(".row-player-time");
    await expect(button).toHaveAccessibleName("Play the recording of the call with Maria Lopez");
    expect(asked).toHaveLength(0);

    await button.click();
    await expect(button).toHaveAccessibleName("Pause the recording of the call with Maria Lopez", {
      timeout: 10_000,
    });
    // The readout moves only while Chromium really plays the MP3.
    await expect(readout).not.toHaveText(/^0:00 \//, { timeout: 10_000 });
    await button.click();
    await expect(button).toHaveAccessibleName("Play the recording of the call with Maria Lopez");
    await button.click();
    await expect(button).toHaveAccessibleName("Pause the recording of the call with Maria Lopez");
    expect(asked).toHaveLength(1);
    // Pressing on the player never opens the call.
    await expect(page.getByRole("region", { name: "Call", exact: true })).toHaveCount(0);
  });

  test("Export writes the searched rows to one calls.csv with the columns in order", async ({ page }) => {
    await openCalls(page);
    const got = downloads(page);
    await page.getByRole("searchbox", { name: "Search a name or number" }).fill("maria");
    await expect(page.locator(".table-bar-count")).toHaveText(/ of /);
    const shown = Number((await page.locator(".table-bar-count").textContent())!.split(" ")[0]);
    await page.getByRole("button", { name: "Export" }).click();
    await expect.poll(() => got.length).toBe(1);
    expect(got[0].suggestedFilename()).toBe("calls.csv");
    const text = await readFile((await got[0].path())!, "utf8");
    const lines = text.replace(/^\uFEFF/, "").split("\r\n");
    expect(lines[0]).toBe(
      "Time,Caller,Numbers,Answered by,Answered on,Direction,Duration (s),Result,Sentiment,Recorded,Summary",
    );
    expect(lines).toHaveLength(shown + 1);
    expect(lines[1]).toContain("Maria Lopez");
  });

  test("Call back goes through the dial confirmation; Message opens Messaging on the number", async ({
    page,
  }) => {
    await openCalls(page);
    await page.getByRole("button", { name: "Call (239) 555-0142 back" }).first().click();
    const dialog = page.getByRole("dialog");
    await expect(dialog).toContainText("Call this number?");
    await expect(dialog).toContainText("(239) 555-0142");
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await expect(dialog).toBeHidden();

    await page.getByRole("button", { name: "Message (239) 555-0142" }).first().click();
    await expect(page.locator(".nav-item[aria-current='page']")).toContainText("Messaging");
    expect(await page.evaluate(() => localStorage.getItem("kd-desk-messaging-mode"))).toBe("messages");
  });

  test("someone who sees only their own calls gets the reduced screen", async ({ page }) => {
    await openCalls(page, "agent");
    await expect(page.getByText("Only your calls")).toBeVisible();
    await expect(page.getByRole("radiogroup", { name: "Which calls" })).toHaveCount(0);
    await expect(page.getByRole("combobox", { name: "When" })).toBeVisible();
    await expect(page.getByRole("columnheader", { name: "Sentiment" })).toHaveCount(0);
    // Recorded is visible, hearing it is not: no player, no Recording column.
    await expect(page.getByRole("columnheader", { name: "Recording" })).toHaveCount(0);
    await expect(page.locator(".calls-table .pill", { hasText: /^Recorded$/ }).first()).toHaveAttribute(
      "title",
      "Recorded. Open the call for details.",
    );
  });
});

test.describe("the detail", () => {
  test("beside the list from 1024 px: summary, 56-bar player, facts, route, download", async ({ page }) => {
    await openCalls(page);
    const asked = recordingRequests(page);
    await page.getByRole("row", { name: "Details of the call with Maria Lopez" }).nth(1).click();
    const detail = page.getByRole("region", { name: "Call", exact: true });
    await expect(detail.getByRole("button", { name: "Close the call" })).toBeVisible();
    await expect(page.locator(".calls-rows")).toBeVisible();
    await expect(detail).toContainText("Maria asked to book a cleaning.");
    await expect(
      detail.getByRole("listitem").filter({ hasText: "Send a reminder text on Monday" }),
    ).toBeVisible();
    await expect(detail.locator(".audio-bar")).toHaveCount(56);
    await expect(detail.getByRole("img", { name: "Sentiment across the call, 6 points" })).toBeVisible();
    await expect(detail.getByRole("region", { name: "Details" })).toContainText("Talked");
    await expect(detail.getByRole("region", { name: "What happened" })).toBeVisible();
    await expect(detail.getByRole("region", { name: "Transcript" })).toContainText("Tuesday at ten");
    expect(asked).toHaveLength(0);

    const slider = detail.getByRole("slider", {
      name: "Seek within the recording of the call with Maria Lopez",
    });
    await expect(slider).toHaveAttribute("aria-disabled", "true");
    await detail.getByRole("button", { name: "Play the recording of the call with Maria Lopez" }).click();
    await expect(
      detail.getByRole("button", { name: "Pause the recording of the call with Maria Lopez" }),
    ).toBeVisible();
    await expect(slider).toHaveAttribute("aria-disabled", "false");
    await expect(slider).not.toHaveAttribute("aria-valuenow", "0", { timeout: 5_000 });
    // The measured waveform replaces the flat 18 % bars.
    await expect
      .poll(() =>
        detail
          .locator(".audio-bar")
          .evaluateAll((bars) => new Set(bars.map((b) => (b as HTMLElement).style.height)).size),
      )
      .toBeGreaterThan(1);
    await detail.getByRole("button", { name: "Playback speed 1×" }).click();
    await expect(detail.getByRole("button", { name: "Playback speed 1.5×" })).toBeVisible();
    await slider.focus();
    await page.keyboard.press("Home");
    await expect(slider).toHaveAttribute("aria-valuenow", /^[01]$/);

    const got = downloads(page);
    await detail.getByRole("button", { name: "Download" }).click();
    await expect.poll(() => got.length).toBe(1);
    expect(got[0].suggestedFilename()).toMatch(/^Maria-Lopez-\d{4}-\d{2}-\d{2}\.mp3$/);
    const bytes = await readFile((await got[0].path())!);
    expect(bytes.subarray(0, 3).toString("latin1") === "ID3" || bytes[0] === 0xff).toBe(true);
    await page.waitForTimeout(500);
    expect(got).toHaveLength(1);

    await page.keyboard.press("Escape");
    await expect(detail).toBeHidden();
  });

  test("below 1024 px the call fills the screen with a way back", async ({ page }) => {
    await page.setViewportSize({ width: 800, height: 860 });
    await openCalls(page);
    await page.getByRole("row", { name: "Details of the call with Maria Lopez" }).first().click();
    await expect(page.getByRole("button", { name: "Back to calls" })).toBeVisible();
    await expect(page.getByRole("searchbox", { name: "Search a name or number" })).toHaveCount(0);
    await page.getByRole("button", { name: "Back to calls" }).click();
    await expect(page.getByRole("searchbox", { name: "Search a name or number" })).toBeVisible();
  });

  test("at 380 × 820, as the window first opens: filter, scroll to the last row, open it, go back", async ({
    page,
  }) => {
    await page.setViewportSize({ width: 380, height: 820 });
    await openCalls(page);
    const unanswered = page.getByRole("radio", { name: /^Unanswered/ });
    await unanswered.click();
    await expect(unanswered).toHaveAttribute("aria-checked", "true");
    const rows = page.locator("ul.calls-rows button.calls-row");
    await expect(rows).toHaveCount(25);
    const last = await wheelToLastRow(page, rows);
    const who = (await last.locator(".row-title").textContent())!;
    await last.click();
    await expect(page.getByRole("region", { name: "Call", exact: true })).toContainText(who);
    await page.getByRole("button", { name: "Back to calls" }).click();
    await expect(unanswered).toHaveAttribute("aria-checked", "true");
  });

  test("flagging and clearing the flag reload the list's Flagged count", async ({ page }) => {
    await openCalls(page);
    const flaggedFilter = page.getByRole("radio", { name: /^Flagged/ });
    await expect(flaggedFilter).toHaveText("Flagged1");
    await page.getByRole("row", { name: "Details of the call with Maria Lopez" }).nth(1).click();
    const detail = page.getByRole("region", { name: "Call", exact: true });
    await detail.getByRole("button", { name: "Flag for review" }).click();

    const dialog = page.getByRole("dialog", { name: "Flag for review" });
    await expect(dialog.getByLabel("Note")).toBeFocused();
    await dialog.getByLabel("Note").fill("  Check the reminder  ");
    await expect(dialog.getByText("18/280")).toBeVisible();
    await dialog.getByRole("button", { name: "Flag" }).click();
    await expect(dialog).toBeHidden();
    await expect(detail.getByRole("status")).toHaveText("Flagged for review.");
    await expect(detail.getByRole("region", { name: "Details" })).toContainText("Check the reminder");
    await expect(flaggedFilter).toHaveText("Flagged2");

    await detail.getByRole("button", { name: "Flagged" }).click();
    const again = page.getByRole("dialog", { name: "Flagged for review" });
    await expect(again.getByLabel("Note")).toHaveValue("Check the reminder");
    await again.getByRole("button", { name: "Clear flag" }).click();
    await expect(again).toBeHidden();
    await expect(detail.getByRole("status")).toHaveText("The flag is cleared.");
    await expect(flaggedFilter).toHaveText("Flagged1");
  });

  test("a write-up asked for reloads the detail until it is written", async ({ page }) => {
    test.setTimeout(60_000);
    await openCalls(page);
    await page.getByRole("radio", { name: /^Recorded/ }).click();
    await page.getByRole("row", { name: "Details of the call with Daniel Price" }).last().click();
    const detail = page.getByRole("region", { name: "Call", exact: true });
    await expect(detail.getByText("The last write-up did not finish.")).toBeVisible();
    await detail.getByRole("combobox", { name: "Summaries in" }).selectOption("es");
    await detail.getByRole("button", { name: "Write it up" }).click();
    await expect(detail.getByRole("status")).toHaveText(
      "Writing it up. It takes about as long as the call did.",
    );
    await expect(detail.getByText("Llamada con", { exact: false })).toBeVisible({ timeout: 30_000 });
  });

  test("a call from Home's Needs-you list opens at that call", async ({ page }) => {
    await signInAs(page, "owner", HARBOR);
    await page.locator(".home-row", { hasText: "Missed call" }).first().click();
    await expect(page.locator(".nav-item[aria-current='page']")).toContainText("Calls");
    await expect(page.getByRole("region", { name: "Call", exact: true })).toContainText("Missed");
  });
});
