// What the call-area specs share: the stand-in's controls, signing in, and opening an area.
import { expect, type Page } from "@playwright/test";

// The e2e run's private stand-in; E2E_SERVICE lets a second run beside it use its own.
export const SERVICE = process.env.E2E_SERVICE ?? "http://127.0.0.1:3999";
export const HARBOR = "Harbor Dental Care";

/** Drives the stand-in's simulator from the test process (it refuses web pages). */
export async function sim(path: string, body: Record<string, unknown> = {}): Promise<unknown> {
  const res = await fetch(SERVICE + path, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  expect(res.ok, `${path} answered ${res.status}`).toBe(true);
  return res.json();
}

export const resetService = () => sim("/__sim/reset");

/** Signs a demo person in and opens `business` when they have more than one. */
export async function signInAs(page: Page, who: "owner" | "agent", business?: string): Promise<void> {
  await page.goto("/");
  await page.getByLabel("Email or username").fill(`${who}@demo.velmaro.test`);
  await page.getByLabel("Password", { exact: true }).fill(`demo-${who}`);
  await page.getByRole("button", { name: "Sign in" }).click();
  if (business) await page.getByRole("button", { name: business }).click();
}

/** Opens an area from the navigation by its label: the sidebar or rail, or the tabs of a narrow window. */
export async function openArea(page: Page, label: string): Promise<void> {
  await page.locator(".nav-item, .tabbar .tab", { hasText: label }).first().click();
}

/** Plays through the page's audio elements: true once any of them is really playing. */
export const audioPlaying = (page: Page) =>
  page.evaluate(() => [...document.querySelectorAll("audio")].some((a) => !a.paused && a.currentTime > 0));
