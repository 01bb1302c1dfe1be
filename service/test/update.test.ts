import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { compareVersions } from "../src/routes/update.js";
import { startService, type Harness } from "./helpers.js";

describe("the update feed", () => {
  let plain: Harness;
  let released: Harness;
  let dir: string;
  beforeAll(async () => {
    dir = await mkdtemp(join(tmpdir(), "velmaro-release-"));
    await writeFile(join(dir, "Velmaro-0.3.0.AppImage"), "installer bytes");
    await writeFile(join(dir, "secret.txt"), "not part of the release");
    await writeFile(
      join(dir, "release.json"),
      JSON.stringify({
        version: "0.3.0",
        notes: "Faster start.",
        pub_date: "2026-01-01T00:00:00Z",
        platforms: {
          "windows-x86_64": { url: "Velmaro-0.3.0.AppImage", signature: "untrusted comment: sig" },
        },
      }),
    );
    plain = await startService();
    released = await startService({ releaseDir: dir });
  });
  afterAll(async () => {
    await plain.close();
    await released.close();
    await rm(dir, { recursive: true, force: true });
  });

  it("answers 204 when no release is configured", async () => {
    expect((await plain.call("GET", "/desk/update/windows/x86_64/0.1.0")).status).toBe(204);
  });

  it.each([
    ["an older running version", "0.2.12", 200],
    ["the same version", "0.3.0", 204],
    ["a newer running version", "0.10.0", 204],
  ])("%s gets %i", async (_why, version, status) => {
    const res = await released.call("GET", `/desk/update/windows/x86_64/${version}`);
    expect(res.status).toBe(status);
    if (status === 200) {
      expect(res.body.version).toBe("0.3.0");
      expect(res.body.platforms["windows-x86_64"].url).toBe(
        `${released.base}/desk/update/files/Velmaro-0.3.0.AppImage`,
      );
    }
  });

  it("serves the files the release names, and nothing else", async () => {
    const file = await released.call("GET", "/desk/update/files/Velmaro-0.3.0.AppImage");
    expect(file.status).toBe(200);
    expect(file.text).toBe("installer bytes");
    for (const name of ["secret.txt", "release.json", "..%2Fetc%2Fpasswd"]) {
      expect((await released.call("GET", `/desk/update/files/${name}`)).status).toBeGreaterThanOrEqual(400);
    }
  });

  it.each([
    ["0.2.12", "0.2.9", 1],
    ["0.3.0", "0.3.0", 0],
    ["1.0.0", "1.0.0-beta", 0],
    ["0.9", "0.10.0", -1],
  ])("compares %s with %s", (a, b, want) => {
    expect(compareVersions(a, b)).toBe(want);
  });
});
