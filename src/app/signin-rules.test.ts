import { afterEach, describe, expect, it, vi } from "vitest";
import { DeskError } from "../api/client";
import type { SsoAnswer } from "../api/auth";
import {
  challengeFor,
  cleanCode,
  codeReady,
  earlyGone,
  endsCodeStep,
  makeVerifier,
  pollUntilReady,
  providerName,
  readProviders,
  resumable,
  ssoAttempt,
  startUrl,
  startsOnPortal,
  type PendingCode,
} from "./signin-rules";

afterEach(() => {
  vi.useRealTimers();
});

describe("codes", () => {
  it.each([
    ["a pasted code with a blank", "123 456", "totp", "123456", true],
    ["a pasted code with a hyphen", "123-456", "totp", "123456", true],
    ["more than six digits are cut", "12345678", "totp", "123456", true],
    ["five digits are not ready", "12345", "totp", "12345", false],
    ["letters are dropped", "12a34b5", "totp", "12345", false],
    ["a recovery code in lower case with hyphens", " ab-cd-ef-gh ", "recovery", "AB-CD-EF-GH", true],
    ["a recovery code with two pairs only", "ab-cd", "recovery", "AB-CD", false],
    ["a recovery code cut to 40", "a".repeat(50), "recovery", "A".repeat(40), true],
    ["eight significant among separators", "A-B-C-D-E-F-G-H", "recovery", "A-B-C-D-E-F-G-H", true],
    ["seven significant", "ABCDEFG---", "recovery", "ABCDEFG---", false],
  ] as const)("%s", (_name, raw, mode, cleaned, ready) => {
    const code = cleanCode(raw, mode);
    expect(code).toBe(cleaned);
    expect(codeReady(code, mode)).toBe(ready);
  });

  it.each([
    ["expired", true],
    ["too_many", true],
    ["wrong", false],
    ["replay", false],
    ["mfa_wait", false],
    [undefined, false],
  ])("a refusal for %s ends the code step: %s", (reason, ends) => {
    expect(endsCodeStep(reason)).toBe(ends);
  });
});

describe("resuming a ticket", () => {
  const now = Date.parse("2030-01-01T12:00:00Z");
  const ticket = (account: string, leftMs: number): PendingCode => ({
    challenge: "ch",
    expiresAt: new Date(now + leftMs).toISOString(),
    account,
  });

  it.each([
    [
      "the same account typed in another case, 16 s left",
      ticket("ann@example.com", 16_000),
      " Ann@Example.com ",
      true,
    ],
    ["exactly 15 s left", ticket("ann@example.com", 15_000), "ann@example.com", false],
    ["less than 15 s left", ticket("ann@example.com", 5_000), "ann@example.com", false],
    ["another account", ticket("ann@example.com", 60_000), "bob@example.com", false],
    ["a browser sign-in's ticket", ticket("", 60_000), "", false],
    ["an unreadable expiry", { challenge: "c", expiresAt: "soon", account: "ann" }, "ann", false],
    ["no ticket", null, "ann", false],
  ])("%s", (_name, remembered, typed, offered) => {
    expect(resumable(remembered, typed, now)).toBe(offered ? remembered : null);
  });
});

describe("providers", () => {
  const google = {
    id: "google",
    label: " Continue with Google ",
    start: "https://portal.example/sso/google?challenge=",
  };

  it("keeps only the valid first entries, in order", () => {
    const answer = {
      providers: [
        google,
        { id: "bad", label: "Bad", start: "https://portal.example/sso/bad?state=" },
        { id: "Upper", label: "Upper", start: "https://portal.example/sso/u?challenge=" },
        { id: "ftp", label: "FTP", start: "ftp://portal.example/sso?challenge=" },
        { id: "google", label: "Google again", start: "https://portal.example/sso/g2?challenge=" },
        { id: "blank", label: "   ", start: "https://portal.example/sso/b?challenge=" },
        { id: "x", label: "Too short id", start: "https://portal.example/sso/x?challenge=" },
        { id: "relative", label: "Relative", start: "/sso/relative?challenge=" },
        {
          id: "microsoft",
          label: "Continue with Microsoft",
          start: "http://127.0.0.1:3000/sso/ms?challenge=",
        },
        null,
        "text",
      ],
    };
    expect(readProviders(answer)).toEqual([
      { ...google, label: "Continue with Google" },
      { id: "microsoft", label: "Continue with Microsoft", start: "http://127.0.0.1:3000/sso/ms?challenge=" },
    ]);
  });

  it.each([null, {}, { providers: "google" }, "text", []])(
    "an answer without a list (%j) yields none",
    (answer) => {
      expect(readProviders(answer)).toEqual([]);
    },
  );

  it.each([
    ["Continue with Google", "Google"],
    ["CONTINUE WITH   Microsoft", "Microsoft"],
    ["Sign in with Okta", "Sign in with Okta"],
    ["Continue with", "Continue with"],
  ])("providerName(%j) is %j", (label, name) => {
    expect(providerName({ id: "x", label, start: "" })).toBe(name);
  });

  it.each([
    ["the portal's own page", "http://127.0.0.1:3000/sso/google/start?challenge=", true],
    ["another port", "http://127.0.0.1:3001/sso?challenge=", false],
    ["another scheme", "https://127.0.0.1:3000/sso?challenge=", false],
    ["a lookalike host", "http://127.0.0.1.evil.example:3000/sso?challenge=", false],
    ["an unreadable address", "not a url", false],
  ])("a start page on %s gets a button: %s", (_name, start, shown) => {
    expect(startsOnPortal({ id: "p", label: "P", start }, "http://127.0.0.1:3000")).toBe(shown);
  });
});

describe("the browser sign-in secret", () => {
  it("is 43 base64url characters and new every time", () => {
    const a = makeVerifier();
    expect(a).toMatch(/^[A-Za-z0-9_-]{43}$/);
    expect(makeVerifier()).not.toBe(a);
  });

  it("hashes to the RFC 7636 example challenge", async () => {
    expect(await challengeFor("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")).toBe(
      "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM",
    );
  });

  it("the start address carries the challenge percent-encoded", () => {
    const provider = { id: "g", label: "G", start: "http://127.0.0.1:3000/sso/g?challenge=" };
    expect(startUrl(provider, "a+b/c=")).toBe("http://127.0.0.1:3000/sso/g?challenge=a%2Bb%2Fc%3D");
  });
});

describe("waiting for the browser", () => {
  it.each([
    ["gone before any pending, within 2 minutes", "gone", false, 119_999, true],
    ["gone at 2 minutes", "gone", false, 120_000, false],
    ["gone after a pending answer", "gone", true, 1_000, false],
    ["another refusal", "expired", false, 1_000, false],
  ])("%s: keeps waiting %s", (_name, code, sawPending, elapsed, waits) => {
    expect(earlyGone(code, sawPending, elapsed)).toBe(waits);
  });

  const gone = () => new DeskError("gone", "That sign-in has already finished.", 410);
  const offline = () => new DeskError("offline", "Can't reach Velmaro right now.", 0);
  const token = { token: "t", expires_at: "2030-01-01T00:00:00Z", user: { email: "a@b.c" } };

  it("reads each ask: early gone and offline wait, pending is remembered, then a late gone ends it", async () => {
    let clock = 0;
    const replies: Array<() => SsoAnswer> = [
      () => {
        throw gone();
      },
      () => {
        throw offline();
      },
      () => ({ status: "pending" }),
      () => {
        throw gone();
      },
    ];
    const attempt = ssoAttempt(
      async () => replies.shift()!(),
      () => clock,
    );
    expect(await attempt()).toBeNull();
    clock = 10_000;
    expect(await attempt()).toBeNull();
    expect(await attempt()).toBeNull();
    await expect(attempt()).rejects.toMatchObject({
      code: "gone",
      message: "That sign-in has already finished.",
    });
  });

  it("a token or a ticket is the answer; a refusal ends the asking", async () => {
    expect(await ssoAttempt(async () => token)()).toEqual(token);
    const ticket = { mfa: { challenge: "c", expires_at: "2030-01-01T00:00:00Z" } };
    expect(await ssoAttempt(async () => ticket)()).toEqual(ticket);
    const refused = ssoAttempt(async () => {
      throw new DeskError("permission_denied", "Your account can't use this provider.", 403);
    });
    await expect(refused()).rejects.toMatchObject({ code: "permission_denied" });
  });

  it("polls every 2 s until the answer comes", async () => {
    vi.useFakeTimers();
    const answers = [null, null, "done"];
    const attempt = vi.fn(async () => answers.shift() ?? null);
    const outcome = pollUntilReady(attempt, new AbortController().signal);
    await vi.advanceTimersByTimeAsync(0);
    expect(attempt).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1_999);
    expect(attempt).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(attempt).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(2_000);
    expect(await outcome).toEqual({ kind: "done", value: "done" });
  });

  it("times out once 10 minutes have passed", async () => {
    vi.useFakeTimers();
    const attempt = vi.fn(async () => null);
    const outcome = pollUntilReady(attempt, new AbortController().signal);
    await vi.advanceTimersByTimeAsync(600_000);
    expect(await outcome).toEqual({ kind: "timed-out" });
    expect(attempt).toHaveBeenCalledTimes(301);
  });

  it("a cancel ends the sleep at once, and one during an ask wins over its answer or refusal", async () => {
    vi.useFakeTimers();
    const ctl = new AbortController();
    const sleeping = pollUntilReady(async () => null, ctl.signal);
    await vi.advanceTimersByTimeAsync(100);
    ctl.abort();
    expect(await sleeping).toEqual({ kind: "cancelled" });

    const ctl2 = new AbortController();
    const asking = pollUntilReady(async () => {
      ctl2.abort();
      throw new DeskError("aborted", "The request was cancelled.");
    }, ctl2.signal);
    expect(await asking).toEqual({ kind: "cancelled" });

    const ctl3 = new AbortController();
    const answered = pollUntilReady(async () => {
      ctl3.abort();
      return "late";
    }, ctl3.signal);
    expect(await answered).toEqual({ kind: "cancelled" });

    const before = new AbortController();
    before.abort();
    const attempt = vi.fn(async () => "x");
    expect(await pollUntilReady(attempt, before.signal)).toEqual({ kind: "cancelled" });
    expect(attempt).not.toHaveBeenCalled();
  });

  it("a refusal ends the asking and reaches the caller", async () => {
    const refused = pollUntilReady(async () => {
      throw new DeskError("gone", "Start again.", 410);
    }, new AbortController().signal);
    await expect(refused).rejects.toMatchObject({ code: "gone" });
  });
});
