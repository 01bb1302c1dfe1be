import { readFile } from "node:fs/promises";
import { expect, test, type Download, type Page } from "@playwright/test";
import { HARBOR, openArea, resetService, signInAs, sim } from "./desk";
import { wheelToLastRow } from "./layout-helpers";

// Voicemail against the stand-in: real MP3 messages played in Chromium, heard marks that move the
// navigation's count at once, bulk actions, downloads and the quiet re-reads.

test.beforeEach(async () => {
  await resetService();
});

async function openVoicemail(page: Page): Promise<void> {
  await signInAs(page, "owner", HARBOR);
  await openArea(page, "Voicemail");
  await expect(page.getByText("Every mailbox")).toBeVisible();
}

/** The number on the Voicemail navigation item, from its accessible name ("Voicemail, 3 new"). */
async function navCount(page: Page): Promise<number> {
  const name = await page.locator(".nav-item", { hasText: "Voicemail" }).first().getAttribute("aria-label");
  const m = /, (\d+) new$/.exec(name ?? "");
  return m ? Number(m[1]) : 0;
}

const heardPosts = (page: Page) => {
  const seen: string[] = [];
  page.on("request", (r) => {
    if (r.method() === "POST" && r.url().endsWith("/heard")) seen.push(r.postData() ?? "");
  });
  return seen;
};

const newFilter = (page: Page) =>
  page.getByRole("radiogroup", { name: "Which messages" }).getByRole("radio", { name: /^New/ });

test("playing a new message marks it heard once, and the counts move at once", async ({ page }) => {
  await openVoicemail(page);
  await expect(newFilter(page)).toContainText("3");
  await expect.poll(() => navCount(page)).toBe(3);
  const posts = heardPosts(page);

  await page.getByRole("row", { name: "Open the message from Maria Lopez, new" }).click();
  const message = page.getByRole("region", { name: "Message" });
  await expect(message.getByRole("button", { name: "Mark heard" })).toBeVisible();
  await expect(message.locator(".audio-bar")).toHaveCount(46);
  // Opened is not heard: nothing is posted until playback really starts.
  await page.waitForTimeout(500);
  expect(posts).toHaveLength(0);

  await message.getByRole("button", { name: "Play the message from Maria Lopez" }).click();
  await expect(message.getByRole("button", { name: "Mark new" })).toBeVisible();
  await expect(newFilter(page)).toContainText("2");
  await expect.poll(() => navCount(page)).toBe(2);
  await message.getByRole("button", { name: "Pause the message from Maria Lopez" }).click();
  await message.getByRole("button", { name: "Play the message from Maria Lopez" }).click();
  await expect(message.getByRole("button", { name: "Pause the message from Maria Lopez" })).toBeVisible();
  expect(posts).toEqual(['{"heard":true}']);

  // By hand, back to new.
  await message.getByRole("button", { name: "Mark new" }).click();
  await expect(newFilter(page)).toContainText("3");
  await expect.poll(() => navCount(page)).toBe(3);
});

test("Download saves exactly one file named after the caller and the day", async ({ page }) => {
  await openVoicemail(page);
  const got: Download[] = [];
  page.on("download", (d) => got.push(d));
  await page.getByRole("row", { name: /^Open the message from Daniel Price/ }).click();
  await page.getByRole("region", { name: "Message" }).getByRole("button", { name: "Download" }).click();
  await expect.poll(() => got.length).toBe(1);
  expect(got[0].suggestedFilename()).toMatch(/^voicemail-Daniel-Price-\d{4}-\d{2}-\d{2}\.mp3$/);
  const bytes = await readFile((await got[0].path())!);
  expect(bytes.length).toBeGreaterThan(1000);
  await page.waitForTimeout(500);
  expect(got).toHaveLength(1);
});

test("a message without audio says why, and its transcript note says why there is none", async ({ page }) => {
  await openVoicemail(page);
  await page.getByRole("row", { name: "Open the message from (305) 555-0134" }).click();
  const message = page.getByRole("region", { name: "Message" });
  await expect(message.getByText("No recording yet")).toBeVisible();
  await expect(message.getByRole("button", { name: "Download" })).toHaveCount(0);
  await expect(message.getByRole("region", { name: "Transcript" })).toContainText(
    "Not transcribed: transcription was not running when this message arrived.",
  );
});

test("under New, a message marked heard leaves the view; the filter works on the loaded list", async ({
  page,
}) => {
  await openVoicemail(page);
  await newFilter(page).click();
  await expect(page.getByRole("row", { name: /^Open the message from / })).toHaveCount(3);
  await page.getByRole("row", { name: "Open the message from Grace Bell, new" }).click();
  await page.getByRole("region", { name: "Message" }).getByRole("button", { name: "Mark heard" }).click();
  await expect(page.locator(".vm-rows").getByRole("button", { name: /Grace Bell/ })).toHaveCount(0);
  await page.getByRole("button", { name: "Close this message" }).click();
  await expect(page.getByRole("row", { name: /^Open the message from / })).toHaveCount(2);
});

test("bulk: mark heard, then delete with the question in the bar", async ({ page }) => {
  await openVoicemail(page);
  await page.getByRole("checkbox", { name: "Select the message from Maria Lopez" }).check();
  await page.getByRole("checkbox", { name: "Select the message from Daniel Price" }).check();
  const bar = page.getByRole("toolbar", { name: "Actions for the selected rows" });
  await expect(bar).toContainText("2 messages selected");
  await bar.getByRole("button", { name: "Mark heard" }).click();
  await expect(page.getByRole("status").filter({ hasText: "marked heard" })).toHaveText("2 marked heard.");
  await expect(newFilter(page)).toContainText("1");
  await expect.poll(() => navCount(page)).toBe(1);

  await page.getByRole("checkbox", { name: "Select all on this page" }).check();
  await expect(bar).toContainText("6 messages selected");
  await page.getByRole("checkbox", { name: "Select all on this page" }).uncheck();
  await page.getByRole("checkbox", { name: "Select the message from Maria Lopez" }).check();
  await page.getByRole("checkbox", { name: "Select the message from James Okafor" }).check();
  await bar.getByRole("button", { name: "Delete" }).click();
  await expect(bar).toContainText("Delete 2 messages for good?");
  await bar.getByRole("button", { name: "Delete for good" }).click();
  await expect(page.getByRole("status").filter({ hasText: "deleted" })).toHaveText("2 deleted.");
  await expect(page.getByRole("row", { name: /^Open the message from / })).toHaveCount(4);
  await expect(bar).toBeHidden();
});

test("deleting the open message asks first, then closes it", async ({ page }) => {
  await openVoicemail(page);
  await page.getByRole("row", { name: /^Open the message from Northside Insurance/ }).click();
  const message = page.getByRole("region", { name: "Message" });
  await message.getByRole("button", { name: "Delete" }).click();
  await message.getByRole("button", { name: "Keep" }).click();
  await message.getByRole("button", { name: "Delete" }).click();
  await message.getByRole("button", { name: "Delete for good" }).click();
  await expect(message).toBeHidden();
  await expect(page.getByRole("row", { name: /Northside Insurance/ })).toHaveCount(0);
});

test("a new voicemail shows up without a press: the list re-reads on the stream's calls event", async ({
  page,
}) => {
  await openVoicemail(page);
  const before = await page.getByRole("row", { name: /^Open the message from / }).count();
  await sim("/__sim/arrive", { kind: "voicemail", tenant: "harbor-dental" });
  await expect(page.getByRole("row", { name: /^Open the message from / })).toHaveCount(before + 1, {
    timeout: 10_000,
  });
});

test("below 1024 px the open message fills the screen, with a way back", async ({ page }) => {
  await page.setViewportSize({ width: 800, height: 860 });
  await openVoicemail(page);
  await page.getByRole("row", { name: /^Open the message from Maria Lopez/ }).click();
  await expect(page.getByRole("button", { name: "Back to voicemail" })).toBeVisible();
  await expect(page.getByRole("searchbox")).toHaveCount(0);
  await page.getByRole("button", { name: "Back to voicemail" }).click();
  await expect(page.getByRole("searchbox", { name: "Search a caller or the words" })).toBeVisible();
});

test("at 380 × 820, as the window first opens: the last message opens, plays, and the way back returns", async ({
  page,
}) => {
  await page.setViewportSize({ width: 380, height: 820 });
  await openVoicemail(page);
  const last = await wheelToLastRow(page, page.locator("ul.vm-rows button.vm-row"));
  const who = (await last.locator(".row-title").textContent())!;
  await last.click();
  const message = page.getByRole("region", { name: "Message", exact: true });
  await message.getByRole("button", { name: `Play the message from ${who}` }).click();
  await expect(message.getByRole("button", { name: `Pause the message from ${who}` })).toBeVisible();
  // The readout stays clear of the bars at this width.
  const [wave, time] = [
    await message.locator(".audio-wave").boundingBox(),
    await message.locator(".audio-time").boundingBox(),
  ];
  expect(wave!.x + wave!.width).toBeLessThanOrEqual(time!.x);
  await page.getByRole("button", { name: "Back to voicemail" }).click();
  await expect(page.getByRole("searchbox", { name: "Search a caller or the words" })).toBeVisible();
});

test("a voicemail from Home's Needs-you list opens at that message", async ({ page }) => {
  await signInAs(page, "owner", HARBOR);
  await page.locator(".home-row", { hasText: "Can you call me back about Thursday" }).click();
  await expect(page.locator(".nav-item[aria-current='page']")).toContainText("Voicemail");
  const message = page.getByRole("region", { name: "Message" });
  await expect(message).toContainText("Maria Lopez");
  await expect(message.getByRole("region", { name: "Transcript" })).toContainText(
    "call me back about Thursday",
  );
});
