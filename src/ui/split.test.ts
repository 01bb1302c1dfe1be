import { describe, expect, it } from "vitest";
import { listLayout } from "./split";

describe("listLayout", () => {
  it.each([
    [639, false, "rows"],
    [640, false, "table"],
    [1300, false, "table"],
    [800, true, "detail"],
    [1023, true, "detail"],
    [1024, true, "beside"],
    [1200, true, "beside"],
  ])("%i px, open %s → %s", (width, open, out) => {
    expect(listLayout(width, open)).toBe(out);
  });
});
