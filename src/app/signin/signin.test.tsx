import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { Root } from "../root";
import { getSession } from "../session";
import { OFFLINE_SENTENCE } from "../../api/client";
import { DROP, deskPerFile, openWindow, refusal, type Desk, tenant, until } from "../frame.fixture";
import { businessLine } from "./Picker";

const w = deskPerFile();

const LATER = () => new Date(Date.now() + 5 * 60_000).toISOString();
const token = () => ({
  token: "tok",
  expires_at: "2030-01-01T00:00:00Z",
  user: { email: "olivia@example.test" },
});
const ticket = () => ({ mfa: { challenge: "ch-1", expires_at: LATER() } });

async function signedOutWindow(routes: Desk["routes"] = {}, tenants = [tenant("biz", "Harbor Dental")]) {
  w.host = await openWindow(w.desk, { signedIn: false, tenants, routes });
  render(<Root />);
  await screen.findByRole("heading", { name: "Sign in" });
}

const account = () => screen.getByLabelText("Email or username") as HTMLInputElement;
const password = () => screen.getByLabelText("Password") as HTMLInputElement;
const signInButton = () => screen.getByRole("button", { name: /^Sign(ing)? in/ }) as HTMLButtonElement;

async function submit(who: string, pw: string) {
  fireEvent.change(account(), { target: { value: who } });
  fireEvent.change(password(), { target: { value: pw } });
  await act(async () => fireEvent.click(signInButton()));
}

describe("the password form", () => {
  it("is live only with both fields filled, and takes a user name without an at sign", async () => {
    await signedOutWindow({ "POST /api/desk/v1/auth/login": () => [200, token()] });
    expect(signInButton().disabled).toBe(true);
    fireEvent.change(account(), { target: { value: "  olivia " } });
    expect(signInButton().disabled).toBe(true);
    fireEvent.change(password(), { target: { value: " pw " } });
    expect(signInButton().disabled).toBe(false);
    await act(async () => fireEvent.click(signInButton()));
    await until(() => getSession().phase === "ready", "ready");
    expect(w.desk.heard.find((h) => h.route === "POST /api/desk/v1/auth/login")?.body).toMatchObject({
      email: "olivia",
      password: " pw ",
    });
  });

  it("shows a refusal in the form, marks both fields, and keeps what was typed", async () => {
    await signedOutWindow({
      "POST /api/desk/v1/auth/login": () =>
        refusal(401, "bad_credentials", "That email and password don't match."),
    });
    await submit("olivia", "wrong");
    expect((await screen.findByRole("alert")).textContent).toBe("That email and password don't match.");
    expect(account().getAttribute("aria-invalid")).toBe("true");
    expect(password().getAttribute("aria-invalid")).toBe("true");
    expect(account().value).toBe("olivia");
    expect(password().value).toBe("wrong");
    expect(getSession().phase).toBe("signed-out");
  });

  it("draws a provider button only for a start page on the portal", async () => {
    await signedOutWindow({
      "GET /api/desk/v1/auth/providers": () => [
        200,
        {
          providers: [
            { id: "google", label: "Continue with Google", start: `${w.desk.origin}/sso/google?challenge=` },
            { id: "evil", label: "Continue with Evil", start: "https://evil.example/sso?challenge=" },
          ],
        },
      ],
    });
    expect(await screen.findByRole("button", { name: "Continue with Google" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Continue with Evil" })).toBeNull();
  });
});

describe("the code step", () => {
  beforeEach(async () => {
    await signedOutWindow({ "POST /api/desk/v1/auth/login": () => [200, ticket()] });
    await submit("Olivia@Example.test", "pw");
    await screen.findByRole("heading", { name: "Two-step verification" });
  });

  const codeBox = () => screen.getByRole("textbox") as HTMLInputElement;
  const verify = () => screen.getByRole("button", { name: /^(Verify|Checking…)$/ }) as HTMLButtonElement;

  it("cleans a pasted code and goes live only at six digits", () => {
    fireEvent.change(codeBox(), { target: { value: "123 45" } });
    expect(codeBox().value).toBe("12345");
    expect(verify().disabled).toBe(true);
    fireEvent.change(codeBox(), { target: { value: "123-456" } });
    expect(codeBox().value).toBe("123456");
    expect(verify().disabled).toBe(false);
  });

  it("stays on a wrong code with the sentence, the box emptied and the ticket kept", async () => {
    w.desk.routes["POST /api/desk/v1/auth/login/verify"] = () =>
      refusal(401, "mfa_failed", "That code isn't right.", { reason: "wrong" });
    fireEvent.change(codeBox(), { target: { value: "111111" } });
    await act(async () => fireEvent.click(verify()));
    expect((await screen.findByRole("alert")).textContent).toBe("That code isn't right.");
    expect(codeBox().value).toBe("");
    expect(document.activeElement).toBe(codeBox());

    w.desk.routes["POST /api/desk/v1/auth/login/verify"] = () => [200, token()];
    fireEvent.change(codeBox(), { target: { value: "222222" } });
    await act(async () => fireEvent.click(verify()));
    await until(() => getSession().phase === "ready", "ready");
    const sent = w.desk.heard
      .filter((h) => h.route === "POST /api/desk/v1/auth/login/verify")
      .map((h) => h.body);
    expect(sent.map((b) => b.challenge)).toEqual(["ch-1", "ch-1"]);
  });

  it("keeps a code that never reached the service, with the client's sentence", async () => {
    w.desk.routes["POST /api/desk/v1/auth/login/verify"] = () => DROP;
    fireEvent.change(codeBox(), { target: { value: "111111" } });
    await act(async () => fireEvent.click(verify()));
    expect((await screen.findByRole("alert")).textContent).toBe(OFFLINE_SENTENCE);
    expect(codeBox().value).toBe("111111");
    expect(verify().disabled).toBe(false);
  });

  it("goes back to the password with the sentence when the ticket is gone, keeping the account", async () => {
    w.desk.routes["POST /api/desk/v1/auth/login/verify"] = () =>
      refusal(401, "mfa_failed", "That sign-in took too long. Start again.", { reason: "expired" });
    fireEvent.change(codeBox(), { target: { value: "111111" } });
    await act(async () => fireEvent.click(verify()));
    await screen.findByRole("heading", { name: "Sign in" });
    expect(screen.getByRole("alert").textContent).toBe("That sign-in took too long. Start again.");
    expect(account().value).toBe("Olivia@Example.test");
    expect(password().value).toBe("");
    // A sentence brought back from the code step does not mark the fields.
    expect(account().getAttribute("aria-invalid")).toBeNull();
  });

  it("switches to a recovery code with the box emptied and focused, and Back clears the password", () => {
    fireEvent.change(codeBox(), { target: { value: "12" } });
    fireEvent.click(screen.getByRole("button", { name: "Use a recovery code" }));
    expect(screen.getByLabelText("Recovery code")).toBe(document.activeElement);
    expect(codeBox().value).toBe("");
    fireEvent.change(codeBox(), { target: { value: "  7kqm-2xpd " } });
    expect(codeBox().value).toBe("7KQM-2XPD");
    expect(verify().disabled).toBe(false);
    fireEvent.change(codeBox(), { target: { value: "7kqm" } });
    expect(verify().disabled).toBe(true);

    fireEvent.click(screen.getByRole("button", { name: "Back" }));
    expect(screen.getByRole("heading", { name: "Sign in" })).toBeTruthy();
    expect(password().value).toBe("");
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("the browser sign-in", () => {
  async function startWaiting(sso: Desk["routes"][string]) {
    const providers = [
      { id: "google", label: "Continue with Google", start: `${w.desk.origin}/sso/google?challenge=` },
    ];
    w.host = await openWindow(w.desk, {
      signedIn: false,
      routes: {
        "GET /api/desk/v1/auth/providers": () => [200, { providers }],
        "POST /api/desk/v1/auth/sso": sso,
      },
    });
    render(<Root />);
    const button = await screen.findByRole("button", { name: "Continue with Google" });
    await act(async () => button.click());
    await screen.findByRole("heading", { name: "Continue in your browser" });
  }

  it("waits with the provider's name, reopens the same page, and Cancel brings the form back quietly", async () => {
    await startWaiting(() => [200, { status: "pending" }]);
    expect(
      screen.getByText("Sign in with Google in the page that opened, then press Continue there."),
    ).toBeTruthy();
    expect(screen.getByRole("status").textContent).toContain("Waiting for you to finish…");
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Cancel" }));
    await until(() => w.host!.sent("page_open").length === 1, "the start page");
    const again = screen.getByRole("button", { name: "Open the page again" }) as HTMLButtonElement;
    await until(() => !again.disabled, "the page address");
    fireEvent.click(again);
    await until(() => w.host!.sent("page_open").length === 2, "the page again");
    const [first, second] = w.host!.sent("page_open");
    expect(second).toEqual(first);
    expect(String(first?.url)).toMatch(/\/sso\/google\?challenge=[A-Za-z0-9_-]{43}$/);

    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.getByRole("heading", { name: "Sign in" })).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
    const asks = w.desk.heard.filter((h) => h.route === "POST /api/desk/v1/auth/sso").length;
    await new Promise((r) => setTimeout(r, 2_300));
    expect(w.desk.heard.filter((h) => h.route === "POST /api/desk/v1/auth/sso").length).toBe(asks);
  });

  it("brings the refusal's sentence back to the form", async () => {
    let asked = 0;
    await startWaiting(() =>
      ++asked === 1 ? [200, { status: "pending" }] : refusal(410, "gone", "That sign-in was already used."),
    );
    await screen.findByRole("heading", { name: "Sign in" }, { timeout: 4_000 });
    expect(screen.getByRole("alert").textContent).toBe("That sign-in was already used.");
  });
});

describe("the business picker", () => {
  it("says so when the account has no businesses, and can sign out", async () => {
    w.host = await openWindow(w.desk, { tenants: [] });
    render(<Root />);
    expect(await screen.findByText("No businesses on this account")).toBeTruthy();
    // Nothing to pick: the keyboard starts at the way out.
    expect(document.activeElement?.textContent).toBe("Sign out");
    expect(screen.getByText("Whoever set up your account can add you to one.")).toBeTruthy();
    // The caption's power button and the quiet one under the list both sign out.
    expect(screen.getAllByRole("button", { name: "Sign out" })).toHaveLength(2);
    await act(async () => screen.getAllByRole("button", { name: "Sign out" })[1].click());
    expect(await screen.findByRole("heading", { name: "Sign in" })).toBeTruthy();
    expect(screen.queryByRole("status")?.textContent ?? "").not.toContain("session ended");
  });

  it("puts the focus on the first business, so the keyboard starts there", async () => {
    w.host = await openWindow(w.desk, {
      tenants: [tenant("biz", "Harbor Dental"), tenant("two", "Lakeside Plumbing")],
    });
    render(<Root />);
    await screen.findByRole("heading", { name: "Choose a business" });
    expect(document.activeElement?.textContent).toContain("Harbor Dental");
  });

  it.each([
    [null, "active", "Velmaro"],
    ["Bayline Voice", "active", "Bayline Voice"],
    ["  ", "past_due", "Velmaro · Past due"],
    ["Bayline Voice", "suspended", "Bayline Voice · Suspended"],
  ])("brand %j with status %s reads %j", (brand, status, line) => {
    expect(businessLine(brand, status)).toBe(line);
  });
});

describe("opening", () => {
  it("keeps the stored sign-in while the service cannot be reached, says why, and offers Sign out", async () => {
    const busy = () => refusal(503, "unavailable", "Velmaro is busy. Try again soon.");
    w.host = await openWindow(w.desk, {
      tenants: [tenant("a", "A"), tenant("b", "B")],
      routes: { "GET /api/desk/v1/me": busy },
    });
    render(<Root />);
    expect(screen.getByRole("status").textContent).toBe("Opening…");
    expect((await screen.findByRole("alert")).textContent).toBe("Velmaro is busy. Try again soon.");
    expect(w.host.sent("credential_clear")).toEqual([]);
    await act(async () => screen.getByRole("button", { name: "Sign out" }).click());
    expect(await screen.findByRole("heading", { name: "Sign in" })).toBeTruthy();
    expect(w.host!.sent("credential_clear").length).toBeGreaterThan(0);
  });
});
