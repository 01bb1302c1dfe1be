import { expect, test, type Page } from "@playwright/test";
import { readFileSync } from "node:fs";

// What needs the person, end to end: the stand-in's simulator makes things arrive, the window's
// live look and stream notice them, Home and the navigation change, and desktop notifications
// (browser notifications here, permission granted) are raised once per new fact.

const SERVICE = process.env.E2E_SERVICE ?? "http://127.0.0.1:3999";
const HARBOR = "Harbor Dental Care";
const LAKESIDE = "Lakeside Plumbing & Heating";

interface Note {
  title: string;
  body: string;
}

async function sim(path: string, body: Record<string, unknown> = {}): Promise<Record<string, string>> {
  const res = await fetch(SERVICE + path, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  expect(res.ok, `${path} answered ${res.status}`).toBe(true);
  return (await res.json()) as Record<string, string>;
}

const arrive = (kind: string, tenant?: string) => sim("/__sim/arrive", tenant ? { kind, tenant } : { kind });

test.beforeEach(async ({ page, context }) => {
  await sim("/__sim/reset");
  await context.grantPermissions(["notifications"]);
  // Every notification the page constructs is recorded, so the test sees exactly what was raised.
  await page.addInitScript(() => {
    const w = window as unknown as { __notes: unknown[]; Notification: typeof Notification };
    const Real = w.Notification;
    w.__notes = [];
    function Recorded(title: string, options?: NotificationOptions) {
      let shown: Notification | { close(): void; onclick: unknown };
      try {
        shown = new Real(title, options);
      } catch {
        shown = { close() {}, onclick: null };
      }
      w.__notes.push({ title, body: options?.body ?? "", shown });
      return shown;
    }
    Recorded.prototype = Real.prototype;
    Object.defineProperty(Recorded, "permission", { get: () => Real.permission });
    Object.defineProperty(Recorded, "requestPermission", { value: Real.requestPermission.bind(Real) });
    w.Notification = Recorded as unknown as typeof Notification;
  });
});

const notes = (page: Page): Promise<Note[]> =>
  page.evaluate(() =>
    (window as unknown as { __notes: Note[] }).__notes.map(({ title, body }) => ({ title, body })),
  );

/** Presses a recorded notification, as a person clicking it on the desktop would. */
const clickNote = (page: Page, index: number) =>
  page.evaluate((i) => {
    const note = (window as unknown as { __notes: Array<{ shown: { onclick: (() => void) | null } }> })
      .__notes[i];
    note.shown.onclick?.call(note.shown);
  }, index);

async function signIn(page: Page, who: "agent" | "owner", business?: string): Promise<void> {
  await page.goto("/");
  await page.getByLabel("Email or username").fill(`${who}@demo.velmaro.test`);
  await page.getByLabel("Password", { exact: true }).fill(`demo-${who}`);
  await page.getByRole("button", { name: "Sign in" }).click();
  if (business) await page.getByRole("button", { name: business }).click();
  await expect(page.locator(".home-row").first()).toBeVisible();
}

const rowTitles = (page: Page) => page.locator(".home-row .row-title").allTextContents();

/**
 * Whether this version has the Messaging screen: until it does, its navigation item carries no
 * count (the page under it would only say it is not here yet).
 */
const MESSAGING_BUILT = /^\s*messages:/m.test(readFileSync("src/app/screens.ts", "utf8"));

/** The number on a navigation item, from its accessible name ("Messaging, 3 new"). */
async function navCount(page: Page, label: string): Promise<number> {
  const name = await page.locator(".nav-item", { hasText: label }).first().getAttribute("aria-label");
  const m = /, (\d+) new$/.exec(name ?? "");
  return m ? Number(m[1]) : 0;
}

/** What the service itself counts for Messaging now, asked with the window's own sign-in. */
async function serviceMessagingCount(page: Page, tenant: string): Promise<number> {
  const saved = await page.evaluate(() => sessionStorage.getItem("kd-desk-dev-credential"));
  const { token } = JSON.parse(saved ?? "{}") as { token?: string };
  const res = await fetch(`${SERVICE}/api/desk/v1/t/${tenant}/badges`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  const badges = (await res.json()) as { sms?: number; chat?: number };
  return (badges.sms ?? 0) + (badges.chat ?? 0);
}

/** Counts the looks (home requests) and knows when the look's requests have all landed. */
const homeAsks = (page: Page) => {
  const seen = { n: 0, pending: 0 };
  const isLook = (url: string) => /\/t\/[^/]+\/(home\?chat=1|badges|incoming)$/.test(url);
  page.on("request", (r) => {
    if (r.url().includes("/home?chat=1")) seen.n += 1;
    if (isLook(r.url())) seen.pending += 1;
  });
  const landed = (r: { url(): string }) => {
    if (isLook(r.url())) seen.pending -= 1;
  };
  page.on("requestfinished", landed);
  page.on("requestfailed", landed);
  return seen;
};

/** Stops the page's clock flowing by itself, so only the test moves it from here on. */
async function holdClock(page: Page): Promise<void> {
  const now = await page.evaluate(() => Date.now());
  await page.clock.pauseAt(now + 100);
}

/** Lets the look in flight land (its next one is timed from then) before moving the clock. */
async function settled(page: Page, seen: { pending: number }): Promise<void> {
  await expect.poll(() => seen.pending).toBe(0);
  await page.waitForTimeout(50);
}

test("a text arriving reaches Home, the navigation and exactly one notification, which opens Messaging", async ({
  page,
}) => {
  const stream = page.waitForResponse((r) => r.url().endsWith("/t/harbor-dental/events"));
  await signIn(page, "agent");
  await stream;
  // Opening the window announces nothing, however much is waiting.
  await page.waitForTimeout(1_000);
  expect(await notes(page)).toEqual([]);
  const before = await rowTitles(page);
  const waiting = await serviceMessagingCount(page, "harbor-dental");
  expect(await navCount(page, "Messaging")).toBe(MESSAGING_BUILT ? waiting : 0);

  await arrive("text");

  // The stream is held, so the next poll is a minute away: only the event can bring this in time.
  await expect.poll(() => notes(page), { timeout: 5_000 }).toHaveLength(1);
  const [note] = await notes(page);
  expect(note.title).toMatch(/^Text from \S/);
  const who = note.title.replace(/^Text from /, "");
  // The navigation counts what the service counts after the arrival (a text in a conversation
  // already waiting for a reply adds a row's news but not a waiting conversation).
  const after = await serviceMessagingCount(page, "harbor-dental");
  await expect.poll(() => navCount(page, "Messaging")).toBe(MESSAGING_BUILT ? after : 0);
  expect((await rowTitles(page))[0]).toBe(who);
  expect((await rowTitles(page)).length).toBeGreaterThanOrEqual(before.length);

  // Said once: not again from Needs you, not again on the next looks.
  await page.evaluate(() => window.dispatchEvent(new Event("focus")));
  await page.waitForTimeout(2_500);
  expect(await notes(page)).toHaveLength(1);

  await clickNote(page, 0);
  await expect(page.getByRole("heading", { level: 1 })).toHaveText("Messaging");
  expect(await page.evaluate(() => localStorage.getItem("kd-desk-messaging-mode"))).toBe("messages");
});

test("five arrivals in one look give two notifications and a summary", async ({ page }) => {
  const stream = page.waitForResponse((r) => r.url().endsWith("/t/harbor-dental/events"));
  await signIn(page, "agent");
  await stream;
  await page.waitForTimeout(500);
  // All five inside one 400 ms gathering, so one look finds them together.
  await Promise.all([1, 2, 3, 4, 5].map(() => arrive("text")));
  await expect.poll(() => notes(page), { timeout: 5_000 }).toHaveLength(3);
  const said = await notes(page);
  expect(said[0].title).toMatch(/^Text from /);
  expect(said[1].title).toMatch(/^Text from /);
  expect(said[2]).toEqual({ title: "3 more need you", body: "Open Velmaro to see them." });
  await clickNote(page, 2);
  await expect(page.getByRole("heading", { level: 1 })).toHaveText("Home");
});

test("Home's rows and figures open the area each belongs to", async ({ page }) => {
  await signIn(page, "owner", HARBOR);
  // An administrator sees the business's day.
  const figures = page.getByRole("list", { name: "Figures" }).getByRole("button");
  await expect(figures.first()).toContainText("Calls today");
  await figures.filter({ hasText: "Voicemails" }).click();
  await expect(page.getByRole("heading", { level: 1 })).toHaveText("Voicemail");

  await page.locator(".nav-item", { hasText: "Home" }).first().click();
  const chat = page
    .locator(".home-row")
    .filter({ has: page.locator(".home-detail") })
    .nth(0);
  await expect(chat).toBeVisible();
  await arrive("chat");
  const teamRow = page.locator(".home-row", { has: page.locator(".home-sub") }).filter({
    has: page.locator('use[href="#i-team"]'),
  });
  await expect(teamRow.first()).toBeVisible({ timeout: 5_000 });
  await teamRow.first().click();
  await expect(page.getByRole("heading", { level: 1 })).toHaveText("Messaging");
  expect(await page.evaluate(() => localStorage.getItem("kd-desk-messaging-mode"))).toBe("chat");
});

test("at 380 × 820, as the window first opens: Home's figures and rows open their areas from the tabs", async ({
  page,
}) => {
  await page.setViewportSize({ width: 380, height: 820 });
  await signIn(page, "owner", HARBOR);
  const tabs = page.getByRole("navigation", { name: "Areas" });
  await page
    .getByRole("list", { name: "Figures" })
    .getByRole("button", { name: /Voicemails/ })
    .click();
  await expect(page.getByRole("heading", { level: 1 })).toHaveText("Voicemail");
  await tabs.getByRole("button", { name: "Home" }).click();
  const row = page.locator(".home-row", { hasText: "Can you call me back about Thursday" });
  // The list scrolls under the figures to whatever row is wanted.
  await row.scrollIntoViewIfNeeded();
  await row.click();
  await expect(page.getByRole("region", { name: "Message", exact: true })).toContainText("Maria Lopez");
  await expect(page.getByRole("button", { name: "Back to voicemail" })).toBeVisible();
});

test("without a stream the 15 s poll carries on, and Needs you speaks for texts", async ({ page }) => {
  await page.clock.install();
  const events: string[] = [];
  page.on("request", (r) => {
    if (r.url().endsWith("/events")) events.push(r.url());
  });
  const homes = homeAsks(page);
  await signIn(page, "owner", LAKESIDE);
  await expect.poll(() => events.length).toBe(1);
  await expect.poll(() => homes.n).toBeGreaterThanOrEqual(1);
  await holdClock(page);
  await settled(page, homes);
  const start = homes.n;

  await arrive("text", "lakeside-plumbing");
  await page.clock.runFor(15_500);
  await expect.poll(() => homes.n).toBe(start + 1);
  await expect.poll(() => notes(page)).toHaveLength(1);
  expect((await notes(page))[0].title).toMatch(/^Text from /);

  // A 404 on the stream is final: for five minutes nobody asks for it again; the poll goes on.
  for (let i = 0; i < 20; i += 1) {
    await settled(page, homes);
    const before = homes.n;
    await page.clock.runFor(14_900);
    await page.waitForTimeout(100);
    expect(homes.n).toBe(before);
    await page.clock.runFor(200);
    await expect.poll(() => homes.n).toBe(before + 1);
  }
  expect(events).toHaveLength(1);
});

test("while the service cannot be reached: the pill says as of when, the looks back off, and focus still looks", async ({
  page,
}) => {
  await page.clock.install();
  const homes = homeAsks(page);
  // The business without a stream, so only the poll decides when to look.
  await signIn(page, "owner", LAKESIDE);
  await holdClock(page);
  const shown = await rowTitles(page);
  await expect(page.getByRole("status").filter({ hasText: "Live" })).toBeVisible();

  await page.route(`${SERVICE}/**`, (route) => route.abort("connectionrefused"));
  await page.clock.runFor(3_000);
  const look = async (wake: () => Promise<unknown>) => {
    const before = homes.n;
    await wake();
    await expect.poll(() => homes.n).toBe(before + 1);
    await settled(page, homes);
  };
  const focus = () => page.evaluate(() => window.dispatchEvent(new Event("focus")));
  // A look at a known moment: the first miss.
  await look(focus);
  const pill = page.locator(".conn-pill");
  await expect(pill).toContainText("Offline");
  await expect(pill).toContainText("· as of");
  // Nothing on screen is blanked.
  expect(await rowTitles(page)).toEqual(shown);

  for (const wait of [30_000, 60_000, 120_000, 120_000]) {
    const before = homes.n;
    await page.clock.runFor(wait - 1_000);
    await page.waitForTimeout(200);
    expect(homes.n, `nothing before ${wait} ms`).toBe(before);
    await look(() => page.clock.runFor(1_500));
  }
  await page.clock.runFor(5_000);
  await look(focus);

  // The service is back: the first answer brings the 15 s cadence back.
  await page.unroute(`${SERVICE}/**`);
  await page.clock.runFor(3_000);
  await look(focus);
  await expect(pill).toContainText("Live");
  await expect(pill).not.toContainText("as of");
  await page.clock.runFor(14_000);
  await page.waitForTimeout(200);
  await look(() => page.clock.runFor(1_500));
});

test("a stream that falls silent is dropped after a minute and reopened after 2 s, 4 s, 8 s", async ({
  page,
}) => {
  await page.clock.install();
  // When (on the page's clock) each attempt to open the stream began.
  await page.addInitScript(() => {
    const w = window as unknown as { __opens: number[]; fetch: typeof fetch };
    const real = w.fetch.bind(window);
    w.__opens = [];
    w.fetch = (input: RequestInfo | URL, init?: RequestInit) => {
      if (String(input).endsWith("/events")) w.__opens.push(Date.now());
      return real(input, init);
    };
  });
  let attempts = 0;
  await page.route("**/t/harbor-dental/events", async (route) => {
    attempts += 1;
    // The second and third attempts meet a failing gateway; the others reach the service.
    if (attempts === 2 || attempts === 3) await route.fulfill({ status: 502, body: "" });
    else await route.continue();
  });
  const opened = page.waitForResponse((r) => r.url().endsWith("/t/harbor-dental/events"));
  await signIn(page, "agent");
  await opened;

  // Sixty seconds without a byte drops the stream; step the clock so each answer lands in time.
  for (let step = 0; step < 170 && attempts < 4; step += 1) {
    await page.clock.runFor(500);
    await page.waitForTimeout(30);
  }
  const opens = await page.evaluate(() => (window as unknown as { __opens: number[] }).__opens);
  expect(opens).toHaveLength(4);
  const gaps = opens.slice(1).map((t, i) => t - opens[i]);
  expect(gaps[0]).toBeGreaterThanOrEqual(62_000);
  expect(gaps[0]).toBeLessThan(64_000);
  expect(Math.abs(gaps[1] - 4_000)).toBeLessThan(800);
  expect(Math.abs(gaps[2] - 8_000)).toBeLessThan(800);

  // Held again: an arrival is announced through it.
  await page.waitForTimeout(300);
  await arrive("text");
  await page.clock.runFor(500);
  await expect.poll(() => notes(page)).toHaveLength(1);
});

test("opening another business never shows the first one's items", async ({ page }) => {
  await signIn(page, "owner", HARBOR);
  const harbor = await rowTitles(page);
  await page.locator('[aria-haspopup="dialog"]').first().click();
  await page.getByRole("button", { name: "Sign out" }).click();

  // Every row title drawn from here on is recorded, frame by frame.
  await page.evaluate(() => {
    const seen = new Set<string>();
    (window as unknown as { __seen: Set<string> }).__seen = seen;
    new MutationObserver(() => {
      for (const el of document.querySelectorAll(".home-row .row-title")) seen.add(el.textContent ?? "");
    }).observe(document.body, { childList: true, subtree: true, characterData: true });
  });
  await page.getByLabel("Email or username").fill("owner@demo.velmaro.test");
  await page.getByLabel("Password", { exact: true }).fill("demo-owner");
  await page.getByRole("button", { name: "Sign in" }).click();
  await page.getByRole("button", { name: LAKESIDE }).click();
  await expect(page.locator(".home-row").first()).toBeVisible();
  const lakeside = await rowTitles(page);
  const seen = await page.evaluate(() => [...(window as unknown as { __seen: Set<string> }).__seen]);
  const harborOnly = harbor.filter((t) => !lakeside.includes(t));
  expect(harborOnly.length).toBeGreaterThan(0);
  expect(seen.filter((t) => harborOnly.includes(t))).toEqual([]);
  expect(await notes(page)).toEqual([]);
});
