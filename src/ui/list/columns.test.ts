import { describe, expect, it } from "vitest";
import { fitColumns, type FitColumn } from "./columns";

// A caller that takes the rest (least 200), two columns that always stay and three that give way.
const COLS: FitColumn<string>[] = [
  { key: "caller", width: 200 },
  { key: "channel", width: 100, drop: 1 },
  { key: "when", width: 100 },
  { key: "answered", width: 150, drop: 3 },
  { key: "sentiment", width: 100, drop: 2 },
  { key: "tools", width: 120 },
];
const keys = (width: number) => [...fitColumns(width, COLS)];

describe("fitColumns", () => {
  it.each([
    ["every column while they all fit", 800, ["caller", "channel", "when", "answered", "sentiment", "tools"]],
    ["one pixel short drops the first to go", 769, ["caller", "when", "answered", "sentiment", "tools"]],
    ["the next in line goes next, not the widest", 660, ["caller", "when", "answered", "tools"]],
    ["down to the columns that always stay", 420, ["caller", "when", "tools"]],
    ["never below them, even when they do not fit", 100, ["caller", "when", "tools"]],
    ["an unmeasured box (0) shows every column", 0, COLS.map((c) => c.key)],
  ])("%s", (_why, width, shown) => {
    expect(keys(width)).toEqual(shown);
  });
});
