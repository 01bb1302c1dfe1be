import { describe, expect, it } from "vitest";
import { isApiPath } from "./client";
import { api, withQuery } from "./routes";

describe("api paths", () => {
  it.each([
    ["a plain route", api`/me`, "/api/desk/v1/me"],
    [
      "a blank and a hash in segments",
      api`/t/${"ab c"}/calls/${"#4512"}`,
      "/api/desk/v1/t/ab%20c/calls/%234512",
    ],
    ["a query-like id", api`/t/${"a?b=1"}/home`, "/api/desk/v1/t/a%3Fb%3D1/home"],
    ["an id with a slash", api`/t/${"a/../b"}/home`, "/api/desk/v1/t/a%2F..%2Fb/home"],
    ["a number", api`/t/x/calls/${42}`, "/api/desk/v1/t/x/calls/42"],
    ["an ampersand", api`/t/${"AT&T"}/x`, "/api/desk/v1/t/AT%26T/x"],
  ])("%s", (_name, built, expected) => {
    expect(built).toBe(expected);
  });

  it.each([
    ["a slash", "a/b"],
    ["a dot segment", ".."],
    ["a single dot", "."],
    ["a backslash", "a\\b"],
  ])("an id that would climb out (%s) is refused by the path rule, never sent elsewhere", (_name, id) => {
    expect(isApiPath(api`/t/${id}/home`)).toBe(false);
  });
});

describe("withQuery", () => {
  it.each([
    [
      "only defined, non-empty values",
      { q: "AT&T", range: undefined, page: 2, x: null, y: "" },
      "/p?q=AT%26T&page=2",
    ],
    ["a hash in a search", { q: "#4512" }, "/p?q=%234512"],
    ["nothing to add", { q: undefined }, "/p"],
    ["a boolean", { unread: true }, "/p?unread=true"],
    ["zero is a value", { offset: 0 }, "/p?offset=0"],
    ["encoded keys", { "a b": "c d" }, "/p?a%20b=c%20d"],
  ])("%s", (_name, params, expected) => {
    expect(withQuery("/p", params)).toBe(expected);
  });

  it("adds to a query already there", () => {
    expect(withQuery(api`/t/${"x"}/home?chat=1`, { q: "a b" })).toBe("/api/desk/v1/t/x/home?chat=1&q=a%20b");
  });
});
