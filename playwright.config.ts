import { defineConfig } from "@playwright/test";

const SERVICE_PORT = process.env.E2E_SERVICE_PORT ?? "3999";
const UI_PORT = process.env.E2E_UI_PORT ?? "4999";
const OUT_DIR = process.env.E2E_OUT_DIR ?? "dist-e2e";
const SERVICE = `http://127.0.0.1:${SERVICE_PORT}`;
const UI = `http://127.0.0.1:${UI_PORT}`;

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
      command: `node_modules/.bin/tsx service/src/main.ts --port ${SERVICE_PORT} --quiet`,
      url: `${SERVICE}/healthz`,
      reuseExistingServer: false,
      timeout: 60_000,
    },
    {
      command: `npx vite preview --bypass-lock --outDir ${OUT_DIR} --port ${UI_PORT} --strictPort --host 127.0.0.1`,
      url: UI,
      reuseExistingServer: false,
      timeout: 60_000,
    },
  ],
});
