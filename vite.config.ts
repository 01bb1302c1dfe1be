import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// The portal origin and the distribution are fixed when the UI is built.
const portal = (process.env.VITE_PORTAL_ORIGIN ?? "http://127.0.0.1:3000").replace(/\/+$/, "");

export default defineConfig({
  plugins: [react()],
  define: {
    __PORTAL_ORIGIN__: JSON.stringify(portal),
    __DISTRIBUTION__: JSON.stringify(process.env.VITE_DISTRIBUTION === "store" ? "store" : "direct"),
    __DEV_BUILD__: JSON.stringify(process.env.NODE_ENV !== "production"),
  },
  base: "./",
  build: {
    outDir: process.env.VITE_OUT_DIR ?? "dist",
    target: "es2022",
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 600,
  },
  server: { port: 1420, strictPort: true, host: "127.0.0.1" },
  test: {
    projects: [
      {
        extends: true,
        test: {
          name: "ui",
          include: ["src/**/*.test.{ts,tsx}"],
          environment: "jsdom",
          setupFiles: ["src/test-setup.ts"],
          // A screen's first draw over real HTTP can pass a second on a loaded two-core machine;
          // the default five seconds then fails tests that are not slow, only starved.
          testTimeout: 15000,
        },
      },
      {
        extends: true,
        test: {
          name: "service",
          include: ["service/**/*.test.ts"],
          environment: "node",
          testTimeout: 20000,
        },
      },
    ],
  },
});
