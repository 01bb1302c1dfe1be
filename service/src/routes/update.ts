import { readFile } from "node:fs/promises";
import { basename, join } from "node:path";
import type { Ctx } from "../context.js";
import { HttpError, badRequest, notFound } from "../http/errors.js";
import { bytes, noContent } from "../http/reply.js";
import type { Routes } from "../http/routes.js";

/** -1, 0 or 1 comparing two dotted versions by their numbers ("0.2.12" > "0.2.9"). */
export function compareVersions(a: string, b: string): number {
  const parts = (v: string) =>
    v
      .split(/[-+]/)[0]
      .split(".")
      .map((n) => Number(n) || 0);
  const [x, y] = [parts(a), parts(b)];
  for (let i = 0; i < Math.max(x.length, y.length); i++) {
    const d = (x[i] ?? 0) - (y[i] ?? 0);
    if (d !== 0) return Math.sign(d);
  }
  return 0;
}

const FILE_NAME = /^[A-Za-z0-9][A-Za-z0-9._-]{0,200}$/;

type Release = Record<string, unknown> & { version?: unknown; url?: unknown; platforms?: unknown };

async function readRelease(c: Ctx): Promise<Release> {
  const dir = c.app.options.releaseDir as string;
  let parsed: unknown;
  try {
    parsed = JSON.parse(await readFile(join(dir, "release.json"), "utf8"));
  } catch (err) {
    c.app.log(`update: ${join(dir, "release.json")} could not be read: ${(err as Error).message}`);
    throw new HttpError(500, "release_unreadable", "The release record on this service could not be read.");
  }
  if (!parsed || typeof parsed !== "object" || typeof (parsed as Release).version !== "string") {
    throw new HttpError(500, "release_unreadable", "The release record on this service has no version.");
  }
  return parsed as Release;
}

/** The installer names a release refers to: each `url` at the top level or under `platforms`. */
function entries(release: Release): Record<string, unknown>[] {
  const platforms =
    release.platforms && typeof release.platforms === "object" ? Object.values(release.platforms) : [];
  return [release, ...platforms].filter((e): e is Record<string, unknown> => !!e && typeof e === "object");
}

/** A relative `url` in release.json is a file beside it, served from here. */
function absolute(c: Ctx, url: unknown): unknown {
  if (typeof url !== "string" || /^[a-z][a-z0-9+.-]*:/i.test(url)) return url;
  return `${c.origin}/desk/update/files/${encodeURIComponent(basename(url))}`;
}

export function registerUpdate(r: Routes): void {
  r.open.get("/desk/update/:target/:arch/:version", async (c) => {
    const { target, arch, version } = c.params;
    if (
      !/^[a-z]{2,20}$/.test(target) ||
      !/^[a-z0-9_]{2,20}$/.test(arch) ||
      !/^\d+(\.\d+){1,3}([-+][0-9A-Za-z.-]{1,40})?$/.test(version)
    ) {
      throw badRequest("The update address names no known platform or version.");
    }
    if (!c.app.options.releaseDir) return noContent();
    const release = await readRelease(c);
    if (compareVersions(release.version as string, version) <= 0) return noContent();
    const answer: Release = JSON.parse(JSON.stringify(release));
    for (const entry of entries(answer)) if ("url" in entry) entry.url = absolute(c, entry.url);
    return answer;
  });

  r.open.get("/desk/update/files/:name", async (c) => {
    const dir = c.app.options.releaseDir;
    const name = c.params.name;
    if (!dir || !FILE_NAME.test(name)) throw notFound("There is no such release file.");
    const release = await readRelease(c);
    const named = entries(release).some((e) => typeof e.url === "string" && basename(e.url) === name);
    if (!named) throw notFound("There is no such release file.");
    const file = await readFile(join(dir, name)).catch(() => null);
    if (!file) throw notFound("The release names a file that is not there.");
    return bytes(file, "application/octet-stream", {
      "Content-Disposition": `attachment; filename="${name}"`,
    });
  });
}
