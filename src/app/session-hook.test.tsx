import { act, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { DEV_CREDENTIAL_KEY, createBridge } from "../platform/bridge";
import { OFFLINE_SENTENCE } from "../api/client";
import { createSession, getSession, useSession } from "./session";

function Phase() {
  const session = useSession();
  return <p>{`${session.phase} · ${session.secureStore ? "secure" : "this window only"}`}</p>;
}

afterEach(() => sessionStorage.clear());

describe("useSession", () => {
  it("draws the store's phase and follows it", async () => {
    createSession("http://127.0.0.1:9", { bridge: createBridge(), focusTarget: null });
    render(<Phase />);
    expect(await screen.findByText("signed-out · this window only")).toBeTruthy();
  });

  it("follows the store: waiting for an unreachable service, then signed out by the person", async () => {
    sessionStorage.setItem(
      DEV_CREDENTIAL_KEY,
      JSON.stringify({ token: "t", expiresAt: "", account: "a@b.c" }),
    );
    const store = createSession("http://127.0.0.1:9", { bridge: createBridge(), focusTarget: null });
    render(<Phase />);
    await act(() => store.restore());
    expect(screen.getByText("starting · this window only")).toBeTruthy();
    expect(getSession().startProblem).toBe(OFFLINE_SENTENCE);
    await act(() => getSession().signOut());
    expect(screen.getByText("signed-out · this window only")).toBeTruthy();
    expect(sessionStorage.getItem(DEV_CREDENTIAL_KEY)).toBeNull();
  });
});
