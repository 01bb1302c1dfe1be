// The greeting over real HTTP through the real client, against a small service of this file's own;
// playback is faked in jsdom (real MP3s play in Chromium end to end). What is tested is which
// preview plays, when its bytes are let go, and that a save or a read never loses the words.
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { act, configure, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { DeskClient } from "../../api/client";
import type { VoicemailGreeting } from "../../api/greeting";
import { fakeMedia, type FakeMedia } from "../../ui/audio/fake-media";
import { greeting, WORDS } from "./fixtures";
import GreetingScreen from "./GreetingScreen";

// A first draw over real HTTP can take longer than a second on a busy machine.
configure({ asyncUtilTimeout: 5_000 });
vi.setConfig({ testTimeout: 20_000 });

const held = vi.hoisted(() => ({ session: null as unknown }));
vi.mock("../../app/session", async (original) => ({
  ...(await original<typeof import("../../app/session")>()),
  useSession: () => held.session,
}));

let server: Server;
let stored: VoicemailGreeting;
let afterSave: VoicemailGreeting | null = null;
let refuseSave = false;
/** Each preview answer waits for this, so a test can let one land when it wants. */
let previewGate: Promise<void> = Promise.resolve();
const spoken: string[] = [];

beforeAll(async () => {
  server = createServer((req, res) => {
    const chunks: Buffer[] = [];
    req.on("data", (c: Buffer) => chunks.push(c));
    req.on("end", () => {
      const json = (status: number, body: unknown) => {
        res.writeHead(status, { "Content-Type": "application/json" });
        res.end(JSON.stringify(body));
      };
      const body = JSON.parse(Buffer.concat(chunks).toString() || "{}") as { text?: string; mode?: string };
      if (req.method === "GET") return json(200, stored);
      if (req.method === "PUT") {
        if (refuseSave)
          return json(503, {
            error: { code: "busy", message: "The phone system is busy. Try again in a minute." },
          });
        stored = { ...stored, mode: "text", text: body.text ?? null, state: "applying" };
        const answer = stored;
        if (afterSave) stored = afterSave;
        return json(200, answer);
      }
      spoken.push(body.text ?? "");
      void previewGate.then(() => {
        res.writeHead(200, { "Content-Type": "audio/mpeg" });
        res.end(Buffer.from([0xff, 0xfb, 0x90, 0x00]));
      });
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const client = new DeskClient(`http://127.0.0.1:${(server.address() as AddressInfo).port}`);
  client.setToken("tok");
  held.session = { client, tenantId: "acme", can: () => false };
});

afterAll(async () => {
  await new Promise((resolve) => server.close(resolve));
});

let media: FakeMedia;
beforeEach(() => {
  media = fakeMedia();
  stored = greeting({ mode: "text", text: WORDS, state: "active" });
  afterSave = null;
  refuseSave = false;
  previewGate = Promise.resolve();
  spoken.length = 0;
});
afterEach(() => {
  vi.restoreAllMocks();
});

const props = { visit: 0, wide: true, navigate: () => {} };
const words = () => screen.getByRole("textbox", { name: "Your greeting" }) as HTMLTextAreaElement;
const released = () => (URL.revokeObjectURL as ReturnType<typeof vi.fn>).mock.calls.length;
const gate = () => {
  let open = () => {};
  previewGate = new Promise((resolve) => (open = resolve));
  return () => act(async () => open());
};

describe("GreetingScreen", () => {
  it("a second Hear it plays only the second preview; each is let go when replaced, played out or stopped", async () => {
    render(<GreetingScreen {...props} />);
    await waitFor(() => expect(words().value).toBe(WORDS));
    fireEvent.click(screen.getByRole("button", { name: "Hear it" }));
    const stop = await screen.findByRole("button", { name: "Stop" });
    expect(media.made).toHaveLength(1);

    fireEvent.change(words(), { target: { value: "Second words." } });
    fireEvent.click(screen.getByRole("button", { name: "Hear it" }));
    expect(media.made[0].paused).toBe(true);
    expect(released()).toBe(1);
    await waitFor(() => expect(media.made).toHaveLength(2));
    expect(spoken).toEqual([WORDS, "Second words."]);

    act(() => void media.made[1].dispatchEvent(new Event("ended")));
    expect(released()).toBe(2);
    expect(screen.queryByRole("button", { name: "Stop" })).toBeNull();
    expect(stop.isConnected).toBe(false);

    fireEvent.click(screen.getByRole("button", { name: "Hear it" }));
    fireEvent.click(await screen.findByRole("button", { name: "Stop" }));
    expect(media.made[2].paused).toBe(true);
    expect(released()).toBe(3);
  });

  it("says Playing… until playback starts, and never plays an answer that lands after leaving", async () => {
    const open = gate();
    const { unmount } = render(<GreetingScreen {...props} />);
    await waitFor(() => expect(words().value).toBe(WORDS));
    fireEvent.click(screen.getByRole("button", { name: "Hear it" }));
    const busy = (await screen.findByRole("button", { name: "Playing…" })) as HTMLButtonElement;
    expect(busy.disabled).toBe(true);
    expect(words().disabled).toBe(true);
    await waitFor(() => expect(spoken).toHaveLength(1));
    unmount();
    await open();
    await new Promise((r) => setTimeout(r, 50));
    expect(media.made).toHaveLength(0);
    expect(URL.createObjectURL).not.toHaveBeenCalled();
  });

  it("stops the preview and lets its bytes go on leaving", async () => {
    const { unmount } = render(<GreetingScreen {...props} />);
    await waitFor(() => expect(words().value).toBe(WORDS));
    fireEvent.click(screen.getByRole("button", { name: "Hear it" }));
    await screen.findByRole("button", { name: "Stop" });
    unmount();
    expect(media.made[0].paused).toBe(true);
    expect(released()).toBe(1);
  });

  it("a preview the computer refuses to play says so and keeps the words", async () => {
    media.refusePlay = true;
    render(<GreetingScreen {...props} />);
    await waitFor(() => expect(words().value).toBe(WORDS));
    fireEvent.click(screen.getByRole("button", { name: "Hear it" }));
    expect((await screen.findByRole("alert")).textContent).toBe("The preview could not be played.");
    expect(words().value).toBe(WORDS);
    expect(released()).toBe(1);
  });

  it("a refused save keeps the words and the held greeting, with the service's sentence", async () => {
    refuseSave = true;
    render(<GreetingScreen {...props} />);
    await waitFor(() => expect(words().value).toBe(WORDS));
    fireEvent.change(words(), { target: { value: "New words." } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect((await screen.findByRole("alert")).textContent).toBe(
      "The phone system is busy. Try again in a minute.",
    );
    expect(words().value).toBe("New words.");
    expect(screen.getByText("Callers hear your greeting")).toBeTruthy();
  });

  it("Saving… stays while the phone system takes it; the re-read leaves words typed meanwhile", async () => {
    stored = greeting();
    afterSave = greeting({ mode: "text", text: "New words.", state: "active" });
    render(<GreetingScreen {...props} />);
    fireEvent.click(await screen.findByRole("radio", { name: "My own words" }));
    expect((screen.getByRole("button", { name: "Save" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(words(), { target: { value: "  New words. " } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(await screen.findByText("Saving your greeting…")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Saving…" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(words(), { target: { value: "" } });
    fireEvent.change(words(), { target: { value: "Newer" } });
    expect(await screen.findByText("Callers hear your greeting", {}, { timeout: 8_000 })).toBeTruthy();
    expect(words().value).toBe("Newer");
    expect(screen.getByText("5/600")).toBeTruthy();
    expect(screen.getByRole("radio", { name: "My own words" }).getAttribute("aria-checked")).toBe("true");
  });

  it("without a chosen voice, own words cannot be chosen and the person is told who picks one", async () => {
    stored = greeting({ voiceReady: false });
    render(<GreetingScreen {...props} />);
    const own = (await screen.findByRole("radio", { name: "My own words" })) as HTMLButtonElement;
    expect(own.disabled).toBe(true);
    expect(
      screen.getByText("No voice chosen yet. An administrator picks one on the Velmaro website."),
    ).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Hear it" })).toBeNull();
  });
});
