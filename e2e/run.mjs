// Builds the UI against a private stand-in port and runs the Playwright suite in Debian's Chromium.
// Ports can be moved (E2E_SERVICE_PORT, E2E_UI_PORT) so two runs on one machine do not collide.
import { spawnSync } from "node:child_process";

const servicePort = process.env.E2E_SERVICE_PORT ?? "3999";
const uiPort = process.env.E2E_UI_PORT ?? "4999";
const outDir = process.env.E2E_OUT_DIR ?? "dist-e2e";
const env = {
  ...process.env,
  VITE_PORTAL_ORIGIN: `http://127.0.0.1:${servicePort}`,
  VITE_OUT_DIR: outDir,
  E2E_SERVICE: `http://127.0.0.1:${servicePort}`,
  E2E_SERVICE_PORT: servicePort,
  E2E_UI_PORT: uiPort,
  E2E_OUT_DIR: outDir,
};

const build = spawnSync("npx", ["vite", "build", "--logLevel", "warn"], { stdio: "inherit", env });
if (build.status !== 0) process.exit(build.status ?? 1);

const run = spawnSync("npx", ["playwright", "test", ...process.argv.slice(2)], { stdio: "inherit", env });
process.exit(run.status ?? 1);
