import { ESLint } from "eslint";
import { describe, expect, it } from "vitest";

// The layer rule lives in the lint configuration; these cases keep it from going quiet when the
// configuration is edited.
describe("the layers, one way down", () => {
  const eslint = new ESLint({ cwd: process.cwd() });
  const refused = async (filePath: string, source: string) => {
    const [result] = await eslint.lintText(source, { filePath });
    return result.messages.some((m) => m.ruleId === "no-restricted-imports");
  };

  it.each([
    ["a screen importing another screen", "src/screens/voicemail/X.tsx", "../calls/rules", true],
    [
      "a nested screen file importing another screen",
      "src/screens/calendar/grid/X.tsx",
      "../../rooms/rules",
      true,
    ],
    ["a screen importing its own nested file", "src/screens/calendar/grid/X.tsx", "../rules", false],
    ["a screen importing app, ui and api", "src/screens/calls/X.tsx", "../../app/session", false],
    ["ui importing app", "src/ui/list/X.ts", "../../app/session", true],
    ["ui importing a screen", "src/ui/X.ts", "../screens/calls/rules", true],
    ["ui importing api", "src/ui/X.ts", "../api/client", false],
    ["api importing ui", "src/api/X.ts", "../ui/format", true],
    ["api importing platform", "src/api/X.ts", "../platform/listeners", false],
    ["platform importing api", "src/platform/X.ts", "../api/client", true],
    ["app importing a screen", "src/app/X.ts", "../screens/home/rules", true],
    ["app importing ui", "src/app/X.ts", "../ui/modal", false],
  ])("%s", async (_name, file, target, expected) => {
    expect(await refused(file, `import "${target}";\n`)).toBe(expected);
  });
});
