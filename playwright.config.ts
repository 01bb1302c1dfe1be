import { defineConfig } from "@playwright/test";

const SERVICE = "http://127.0.0.1:3999";
const UI = "http://127.0.0.1:4999";

export default defineConfig({
  testDir: "e2e",
  // One stand-in serves every test and tests reset it, so they run one at a time.
  workers: 1,
  fullyParallel: false,
  retries: process.env.CI ? 1 : 0,
  reporter: [["list"]],
  timeout: 30_000,
  use: {
    baseURL: UI,
    viewport: { width: 1300, height: 860 },
    launchOptions: {
      executablePath: "/usr/bin/chromium",
      args: [
        "--no-sandbox",
        "--disable-gpu",
        "--disable-background-networking",
        "--disable-component-update",
        "--no-first-run",
        "--disable-sync",
        "--autoplay-policy=no-user-gesture-required",
      ],
    },
  },
  webServer: [
    {
      command: "npx tsx service/src/main.ts --port 3999 --quiet",
      url: `${SERVICE}/healthz`,
      reuseExistingServer: false,
      timeout: 60_000,
    },
    {
      command: "npx vite preview --bypass-lock --outDir dist-e2e --port 4999 --strictPort --host 127.0.0.1",
      url: UI,
      reuseExistingServer: false,
      timeout: 60_000,
    },
  ],
});
