import { describe, expect, it } from "vitest";
import { HARBOR, LAKESIDE, refusal, shape, serviceForFile } from "./helpers.js";
import { waitFor } from "./wait.js";

const T = `/api/desk/v1/t/${HARBOR}`;

const s = serviceForFile();

/** An MP3 file starts with an ID3 tag or a frame sync. */
const isMp3 = (b: Buffer) =>
  b.subarray(0, 3).toString("latin1") === "ID3" || (b[0] === 0xff && (b[1] & 0xe0) === 0xe0);

describe("voicemail greeting", () => {
  it("answers the person's greeting and whether a voice is ready", async () => {
    const res = await s.h.call("GET", `${T}/greeting`, { token: s.owner });
    expect(res.status).toBe(200);
    shape(res.body, {
      extensionId: "string",
      extension: "string",
      mode: "string",
      text: "string|null",
      state: "string",
      detail: "string|null",
      voiceReady: "boolean",
    });
    expect(res.body).toMatchObject({
      extension: "101",
      mode: "standard",
      state: "standard",
      voiceReady: true,
    });
  });

  it("speaks a preview as real MP3", async () => {
    // fetched directly: the bytes are wanted as they are, not as text
    const res = await fetch(`${s.h.base}${T}/greeting/preview`, {
      method: "POST",
      headers: {
        Authorization: `Bearer ${s.owner}`,
        "Content-Type": "application/json",
        Accept: "audio/mpeg",
      },
      body: JSON.stringify({ text: "Hi, you've reached Olivia." }),
    });
    expect(res.status).toBe(200);
    expect(res.headers.get("content-type")).toBe("audio/mpeg");
    const audio = Buffer.from(await res.arrayBuffer());
    expect(audio.length).toBeGreaterThan(1000);
    expect(isMp3(audio)).toBe(true);
  });

  it.each<[string, string, Record<string, unknown>, number, RegExp]>([
    ["own words over 600 characters", "PUT", { mode: "text", text: "x".repeat(601) }, 400, /at most 600/],
    ["own words that are blank", "PUT", { mode: "text", text: "   " }, 400, /empty/],
    ["a mode that does not exist", "PUT", { mode: "song" }, 400, /one of/],
    ["a blank preview", "POST", { text: "" }, 400, /empty/],
  ])("refuses %s", async (_why, method, body, status, words) => {
    const path = method === "POST" ? `${T}/greeting/preview` : `${T}/greeting`;
    const res = await s.h.call(method, path, { token: s.owner, body });
    expect(res.status).toBe(status);
    expect(refusal(res).message).toMatch(words);
  });

  it("refuses own words where no voice has been chosen", async () => {
    const L = `/api/desk/v1/t/${LAKESIDE}`;
    for (const [method, path] of [
      ["PUT", `${L}/greeting`],
      ["POST", `${L}/greeting/preview`],
    ]) {
      const res = await s.h.call(method, path, {
        token: s.owner,
        body: { mode: "text", text: "Hello there." },
      });
      expect(res.status).toBe(409);
      expect(refusal(res).message).toMatch(/No voice chosen yet/);
    }
  });

  it("saves own words as applying, then active once the phone system has them", async () => {
    const res = await s.h.call("PUT", `${T}/greeting`, {
      token: s.owner,
      body: { mode: "text", text: "  You've reached Olivia at Harbor Dental.  " },
    });
    expect(res.status).toBe(200);
    expect(res.body).toMatchObject({
      mode: "text",
      text: "You've reached Olivia at Harbor Dental.",
      state: "applying",
    });
    await waitFor(
      async () => (await s.h.call("GET", `${T}/greeting`, { token: s.owner })).body.state === "active",
    );
    const back = await s.h.call("PUT", `${T}/greeting`, {
      token: s.owner,
      body: { mode: "standard", text: null },
    });
    expect(back.body).toMatchObject({ mode: "standard", state: "standard" });
  });
});
