// Builds the UI against a private stand-in port and runs the Playwright suite in Debian's Chromium.
import { spawnSync } from "node:child_process";

export const E2E_SERVICE_PORT = 3999;
const env = {
  ...process.env,
  VITE_PORTAL_ORIGIN: `http://127.0.0.1:${E2E_SERVICE_PORT}`,
  VITE_OUT_DIR: "dist-e2e",
};

const build = spawnSync("npx", ["vite", "build", "--logLevel", "warn"], { stdio: "inherit", env });
if (build.status !== 0) process.exit(build.status ?? 1);

const run = spawnSync("npx", ["playwright", "test", ...process.argv.slice(2)], { stdio: "inherit", env });
process.exit(run.status ?? 1);
