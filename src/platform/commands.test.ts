// @vitest-environment node
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { COMMAND_ARGS } from "./bridge";

// The page and the host are built from two languages; a command renamed, or an argument renamed
// or dropped, on one side only would fail at run time with a refusal nobody sees. The host's
// registrations are read from its source, where each names its command and its arguments.
function hostRegistrations(): Map<string, string[]> {
  const source = readFileSync("host/core/host.cpp", "utf8");
  const found = new Map<string, string[]>();
  for (const [, spec] of source.matchAll(/commands_\.add\(\s*\{\s*("[\s\S]*?)\bon_(?:window|worker)\b/g)) {
    const [name, ...args] = [...spec.matchAll(/"(\w+)"/g)].map((m) => m[1]);
    found.set(name, args);
  }
  return found;
}

describe("the host commands the page sends", () => {
  const host = hostRegistrations();

  it("are read from the host's source", () => {
    expect(host.get("tray_set_badge")).toEqual(["count"]);
  });

  it.each(Object.entries(COMMAND_ARGS))("%s exists in the host with the same arguments", (cmd, args) => {
    expect(host.get(cmd)).toEqual([...args]);
  });
});
