import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DeskError, type ConnState } from "../../api/client";
import type { BadgesResponse, HomeResponse, IncomingResponse, NeedsItem } from "../../api/live";
import type { Toast } from "./announce";
import {
  createLook,
  EMPTY_LIVE,
  nextDelay,
  staleSince,
  trayCount,
  type Live,
  type LookClient,
  type LookDeps,
} from "./look";
import type { LiveStream } from "./stream";

describe("nextDelay", () => {
  it.each([
    [0, false, 15_000],
    [0, true, 60_000],
    [1, false, 30_000],
    [1, true, 30_000],
    [2, false, 60_000],
    [3, false, 120_000],
    [9, true, 120_000],
  ])("%i misses, held %s → %i ms", (misses, held, ms) => expect(nextDelay(misses, held)).toBe(ms));
});

describe("trayCount", () => {
  const home = (n: number): HomeResponse => ({
    needs: Array.from({ length: n }, (_, i) => ({ kind: "voicemail", id: String(i), who: "", detail: "" })),
  });
  it.each<[string, BadgesResponse | null, HomeResponse | null, number | null]>([
    ["the badges' total, so tray and rail count the same fact", { total: 7 }, home(2), 7],
    ["never below 0", { total: -4 }, home(2), 0],
    ["a total that is no number falls back to Needs you", { total: NaN }, home(2), 2],
    ["a service too old for badges: Needs you", null, home(3), 3],
    ["nothing at hand: leave the tray alone", null, null, null],
    ["badges without a total and no home: leave it", { sms: 2 }, null, null],
  ])("%s", (_name, badges, h, expected) => expect(trayCount(badges, h)).toBe(expected));
});

describe("staleSince", () => {
  it("is empty before any look and a clock time after", () => {
    expect(staleSince(null)).toBe("");
    const at = new Date(2025, 2, 12, 9, 5).getTime();
    expect(staleSince(at)).toBe(
      new Date(at).toLocaleTimeString(undefined, { hour: "numeric", minute: "2-digit" }),
    );
  });
});

// ---------------------------------------------------------------------------------------------
// The look itself, on fake timers, against a scripted client.

type Answer = { ok: unknown } | { fail: DeskError } | "hang";

interface Script {
  home: (tenant: string) => Answer;
  badges: (tenant: string) => Answer;
  incoming: (tenant: string) => Answer;
}

const need = (kind: string, id: string, at = "2025-03-12T15:00:00Z", who = "Dana Reyes"): NeedsItem => ({
  kind,
  id,
  who,
  number: kind === "message_in" ? "+15550100199" : undefined,
  detail: "hello",
  at,
});

function fakeClient(script: Script) {
  const asked: string[] = [];
  const client = {
    connection: "live" as ConnState,
    async get<T>(path: string, opts?: { signal?: AbortSignal }): Promise<T> {
      const [, , , , , tenant, route] = path.split(/[/?]/);
      asked.push(`${tenant}/${route}`);
      const answer = script[route as keyof Script](tenant);
      if (answer === "hang") {
        return new Promise<T>((_, reject) => {
          opts?.signal?.addEventListener("abort", () =>
            reject(new DeskError("aborted", "The request was cancelled.", 0)),
          );
        });
      }
      await Promise.resolve();
      if ("fail" in answer) {
        if (answer.fail.status === 0) client.connection = "offline";
        else if (answer.fail.status === 401) client.connection = "signed-out";
        else client.connection = "live";
        throw answer.fail;
      }
      client.connection = "live";
      return answer.ok as T;
    },
    async tryGet<T>(path: string, opts?: { signal?: AbortSignal }): Promise<T | null> {
      try {
        return await client.get<T>(path, opts);
      } catch {
        return null;
      }
    },
    stream: () => Promise.reject(new Error("not used")),
  };
  return { client: client as LookClient & { connection: ConnState }, asked };
}

const OFFLINE = new DeskError("offline", "Can't reach Velmaro right now.", 0);

/** Every route fails as unreachable while `down()` says so. */
function goesDown(script: Script, down: () => boolean): void {
  for (const route of ["home", "badges", "incoming"] as const) {
    const up = script[route];
    script[route] = (tenant) => (down() ? { fail: OFFLINE } : up(tenant));
  }
}

function setup(over: Partial<Script> = {}, depsOver: Partial<LookDeps> = {}) {
  let homeNeeds: NeedsItem[] = [];
  let arrivals: IncomingResponse["items"] = [];
  const script: Script = {
    home: () => ({ ok: { needs: homeNeeds } satisfies HomeResponse }),
    badges: () => ({ ok: { total: homeNeeds.length, sms: 0, chat: 0 } satisfies BadgesResponse }),
    incoming: () => ({ ok: { items: arrivals, now: new Date().toISOString(), window_ms: 120_000 } }),
    ...over,
  };
  const { client, asked } = fakeClient(script);
  const trays: number[] = [];
  const toasts: Toast[] = [];
  const streams: Array<{
    tenant: string;
    event: (k: string) => void;
    held: (h: boolean) => void;
    closed: boolean;
    reopened: number;
  }> = [];
  const beats = { n: 0 };
  const look = createLook({
    setTrayCount: (n) => void trays.push(n),
    notify: (t) => void toasts.push(t),
    notificationsOn: () => true,
    beat: () => void (beats.n += 1),
    win: window,
    openStream: (_c, path, onEvent, onHeld) => {
      const s = { tenant: path.split("/")[5], event: onEvent, held: onHeld, closed: false, reopened: 0 };
      streams.push(s);
      return Object.assign(() => void (s.closed = true), {
        reopen: () => void (s.reopened += 1),
      }) as LiveStream;
    },
    ...depsOver,
  });
  const published: Live[] = [];
  look.subscribe((l) => published.push(l));
  return {
    look,
    client,
    asked,
    trays,
    toasts,
    streams,
    beats,
    published,
    script,
    homes: () => asked.filter((a) => a.endsWith("/home")).length,
    setNeeds: (n: NeedsItem[]) => void (homeNeeds = n),
    setArrivals: (a: IncomingResponse["items"]) => void (arrivals = a),
  };
}

const flush = () => vi.advanceTimersByTimeAsync(0);

describe("the live look", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date("2025-03-12T15:00:00Z"));
  });
  afterEach(() => {
    vi.useRealTimers();
    Object.defineProperty(document, "visibilityState", { value: "visible", configurable: true });
  });

  it("joining looks at once and opens the stream; the poll is 15 s, 60 s while the stream is held", async () => {
    const t = setup();
    const leave = t.look.join(t.client, "acme");
    await flush();
    expect(t.homes()).toBe(1);
    expect(t.streams.map((s) => s.tenant)).toEqual(["acme"]);
    await vi.advanceTimersByTimeAsync(15_000);
    expect(t.homes()).toBe(2);
    await vi.advanceTimersByTimeAsync(5_000);
    t.streams[0].held(true);
    await flush();
    // The stream came back 5 s after the last look began: what happened meanwhile went unheard.
    expect(t.homes()).toBe(3);
    await vi.advanceTimersByTimeAsync(59_000);
    expect(t.homes()).toBe(3);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(t.homes()).toBe(4);
    t.streams[0].held(false);
    await vi.advanceTimersByTimeAsync(15_000);
    expect(t.homes()).toBe(5);
    leave();
  });

  it("a stream held within 2 s of a look only reschedules", async () => {
    const t = setup();
    t.look.join(t.client, "acme");
    await vi.advanceTimersByTimeAsync(1_000);
    t.streams[0].held(true);
    await flush();
    expect(t.homes()).toBe(1);
    await vi.advanceTimersByTimeAsync(59_000);
    expect(t.homes()).toBe(1);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(t.homes()).toBe(2);
  });

  it("a burst of five messages events within 300 ms makes one look 400 ms after the first", async () => {
    const t = setup();
    t.look.join(t.client, "acme");
    await flush();
    for (let i = 0; i < 5; i += 1) {
      t.streams[0].event("messages");
      await vi.advanceTimersByTimeAsync(60);
    }
    // 300 ms have passed; the look is due at 400.
    expect(t.homes()).toBe(1);
    await vi.advanceTimersByTimeAsync(99);
    expect(t.homes()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(t.homes()).toBe(2);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(t.homes()).toBe(2);
  });

  it.each([
    ["calls then messages 100 ms later: 400 ms after the second", ["calls", "messages"], 500],
    ["messages then calls: the first event's 400 ms stands", ["messages", "calls"], 400],
    ["jobs alone gathers for 1 500 ms", ["jobs"], 1_500],
    ["faxes alone: 400 ms", ["faxes"], 400],
  ])("%s", async (_name, kinds, at) => {
    const t = setup();
    t.look.join(t.client, "acme");
    await flush();
    t.streams[0].event(kinds[0]);
    await vi.advanceTimersByTimeAsync(kinds.length > 1 ? 100 : 0);
    if (kinds[1]) t.streams[0].event(kinds[1]);
    await vi.advanceTimersByTimeAsync(at - (kinds.length > 1 ? 100 : 0) - 1);
    expect(t.homes()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(t.homes()).toBe(2);
  });

  it("live_calls events are not looked at; listeners hear the gathered kinds once per batch", async () => {
    const t = setup();
    const heard: string[][] = [];
    t.look.onEvents((k) => heard.push([...k].sort()));
    t.look.onEvents(() => {
      throw new Error("a broken screen");
    });
    t.look.onEvents((k) => heard.push([...k].sort()));
    t.look.join(t.client, "acme");
    await flush();
    t.streams[0].event("live_calls");
    await vi.advanceTimersByTimeAsync(2_000);
    expect(t.homes()).toBe(1);
    t.streams[0].event("messages");
    t.streams[0].event("faxes");
    t.streams[0].event("messages");
    await vi.advanceTimersByTimeAsync(400);
    expect(heard).toEqual([
      ["faxes", "messages"],
      ["faxes", "messages"],
    ]);
    // The broken listener's error surfaces later, not in the look.
    await expect(vi.advanceTimersByTimeAsync(10)).rejects.toThrow("a broken screen");
  });

  it("one look in flight, and any number of asks meanwhile fold into one follow-up", async () => {
    let release: (() => void) | null = null;
    const t = setup();
    const answer = t.script.home;
    t.script.home = (tenant) => {
      if (release === null) return answer(tenant);
      return "hang";
    };
    t.look.join(t.client, "acme");
    await flush();
    release = () => {};
    t.look.refresh();
    await flush();
    expect(t.homes()).toBe(2);
    t.look.refresh();
    t.look.refresh();
    t.look.refresh();
    await flush();
    expect(t.homes()).toBe(2);
    // The hung look gives up after 30 s; exactly one follow-up runs at once.
    release = null;
    await vi.advanceTimersByTimeAsync(30_000);
    expect(t.homes()).toBe(3);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(t.homes()).toBe(3);
  });

  it("a look that hangs is cut off after 30 s and counts as a miss", async () => {
    const t = setup({ home: () => "hang", badges: () => "hang", incoming: () => "hang" });
    t.look.join(t.client, "acme");
    await vi.advanceTimersByTimeAsync(29_999);
    expect(t.homes()).toBe(1);
    expect(t.published.at(-1)).toEqual(EMPTY_LIVE);
    await vi.advanceTimersByTimeAsync(1);
    expect(t.published.at(-1)?.homeError).toMatch(/Can't reach Velmaro/);
    // One miss: the next look comes 30 s later, not 15.
    await vi.advanceTimersByTimeAsync(29_999);
    expect(t.homes()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(t.homes()).toBe(2);
  });

  it("unreachable: 30, 60, 120, 120 s; focus still looks at once; the first answer brings back 15 s", async () => {
    let down = true;
    const t = setup();
    goesDown(t.script, () => down);
    t.look.join(t.client, "acme");
    await flush();
    const times: number[] = [];
    const start = Date.now();
    for (let i = 0; i < 4; i += 1) {
      const before = t.homes();
      while (t.homes() === before) await vi.advanceTimersByTimeAsync(1_000);
      times.push((Date.now() - start) / 1_000);
    }
    expect(times).toEqual([30, 90, 210, 330]);
    // Nothing on screen is blanked by failures: no record was ever there, so only the sentence shows.
    expect(t.published.at(-1)?.home).toBeNull();
    await vi.advanceTimersByTimeAsync(5_000);
    window.dispatchEvent(new Event("focus"));
    await flush();
    expect(t.homes()).toBe(6);
    down = false;
    await vi.advanceTimersByTimeAsync(120_000);
    expect(t.homes()).toBe(7);
    await vi.advanceTimersByTimeAsync(15_000);
    expect(t.homes()).toBe(8);
  });

  it("a failed look keeps the previous records and their time", async () => {
    let down = false;
    const t = setup();
    goesDown(t.script, () => down);
    t.setNeeds([need("voicemail", "v1")]);
    t.look.join(t.client, "acme");
    await flush();
    const good = t.look.get();
    expect(good.home?.needs).toHaveLength(1);
    expect(good.at).toBe(Date.now());
    down = true;
    await vi.advanceTimersByTimeAsync(15_000);
    const after = t.look.get();
    expect(after.home).toBe(good.home);
    expect(after.badges).toBe(good.badges);
    expect(after.at).toBe(good.at);
    expect(after.homeError).toMatch(/Can't reach Velmaro/);
  });

  it.each([
    ["focus within 2 s of the last look is ignored", 1_500, "visible", 1],
    ["focus 2 s or more after it looks", 2_000, "visible", 2],
    ["a hidden window is not woken", 5_000, "hidden", 1],
  ])("%s", async (_name, after, visibility, homes) => {
    const t = setup();
    t.look.join(t.client, "acme");
    await vi.advanceTimersByTimeAsync(after);
    Object.defineProperty(document, "visibilityState", { value: visibility, configurable: true });
    window.dispatchEvent(new Event("focus"));
    document.dispatchEvent(new Event("visibilitychange"));
    await flush();
    expect(t.homes()).toBe(homes);
  });

  it("after the machine slept, looks at once and reopens the stream", async () => {
    const t = setup();
    t.look.join(t.client, "acme");
    await flush();
    t.streams[0].held(true);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(t.homes()).toBe(1);
    // An hour passes on the wall clock while timers stand still, as in sleep.
    vi.setSystemTime(Date.now() + 3_600_000);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(t.streams[0].reopened).toBe(1);
    expect(t.homes()).toBe(2);
  });

  it("a sleep during a look drops the stale look and looks again at once", async () => {
    let hang = false;
    const t = setup();
    const home = t.script.home;
    t.script.home = (x) => (hang ? "hang" : home(x));
    t.look.join(t.client, "acme");
    await flush();
    hang = true;
    await vi.advanceTimersByTimeAsync(15_000);
    expect(t.homes()).toBe(2);
    hang = false;
    vi.setSystemTime(Date.now() + 3_600_000);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(t.homes()).toBe(3);
    expect(t.look.get().homeError).toBeNull();
  });

  it("signed out by a 401: nothing more is asked or scheduled", async () => {
    const ended = (): Answer => ({ fail: new DeskError("unauthenticated", "Your session has ended.", 401) });
    const t = setup({ home: ended, badges: ended, incoming: ended });
    t.look.join(t.client, "acme");
    await flush();
    expect(t.client.connection).toBe("signed-out");
    await vi.advanceTimersByTimeAsync(10 * 60_000);
    window.dispatchEvent(new Event("focus"));
    await flush();
    expect(t.homes()).toBe(1);
  });

  it("the tray count is sent on every look, whatever is on screen", async () => {
    const t = setup();
    t.setNeeds([need("voicemail", "v1"), need("voicemail", "v2")]);
    t.look.join(t.client, "acme");
    await flush();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(t.trays).toEqual([2, 2, 2]);
  });

  describe("switching business", () => {
    it("clears everything before asking, and a look landing for the old business publishes nothing", async () => {
      let slow = false;
      const t = setup();
      const fast = t.script.home;
      t.script.home = (tenant) => (slow && tenant === "acme" ? "hang" : fast(tenant));
      t.setNeeds([need("voicemail", "v1")]);
      const leaveA = t.look.join(t.client, "acme");
      await flush();
      expect(t.look.get().home?.needs).toHaveLength(1);
      slow = true;
      t.look.refresh();
      await flush();
      const seen = t.published.length;
      // The shell leaves one business and joins the next.
      leaveA();
      t.look.join(t.client, "bravo");
      expect(t.published[seen]).toEqual(EMPTY_LIVE);
      expect(t.look.get()).toEqual(EMPTY_LIVE);
      expect(t.streams.map((s) => [s.tenant, s.closed])).toEqual([
        ["acme", true],
        ["bravo", false],
      ]);
      await flush();
      expect(t.asked.filter((a) => a === "bravo/home")).toHaveLength(1);
      expect(t.look.watching()).toBe("bravo");
    });

    it("the new business's first look announces nothing", async () => {
      const t = setup({ incoming: () => ({ fail: new DeskError("not_found", "No.", 404) }) });
      t.setNeeds([need("message_in", "m1")]);
      t.look.join(t.client, "acme");
      await flush();
      t.setNeeds([need("message_in", "m1"), need("voicemail", "v9")]);
      t.look.join(t.client, "bravo");
      await flush();
      expect(t.toasts).toEqual([]);
    });
  });

  describe("announcements", () => {
    it("opening announces nothing; a new text later is announced once, from arrivals, not twice", async () => {
      const t = setup();
      t.setNeeds([need("message_in", "m1"), need("voicemail", "v1")]);
      t.setArrivals([
        { kind: "text", id: "m1", who: "Dana Reyes", detail: "hello", at: new Date().toISOString() },
      ]);
      t.look.join(t.client, "acme");
      await flush();
      expect(t.toasts).toEqual([]);
      t.setNeeds([
        need("message_in", "m2", "2025-03-12T15:00:05Z", "Sam Lee"),
        need("message_in", "m1"),
        need("voicemail", "v1"),
      ]);
      t.setArrivals([
        {
          kind: "text",
          id: "m2",
          number: "+15550100123",
          who: "Sam Lee",
          detail: "on my way",
          at: new Date().toISOString(),
        },
        { kind: "text", id: "m1", who: "Dana Reyes", detail: "hello", at: new Date().toISOString() },
      ]);
      await vi.advanceTimersByTimeAsync(15_000);
      expect(t.toasts).toEqual([
        {
          title: "Text from Sam Lee",
          body: "on my way",
          target: { area: "messages", mode: "messages", number: "+15550100123" },
        },
      ]);
      await vi.advanceTimersByTimeAsync(15_000);
      expect(t.toasts).toHaveLength(1);
    });

    it("a service without arrivals is asked once, and Needs you then speaks for every kind", async () => {
      const t = setup({ incoming: () => ({ fail: new DeskError("not_found", "No such route.", 404) }) });
      t.look.join(t.client, "acme");
      await flush();
      t.setNeeds([
        need("message_in", "m1"),
        need("chat_unread", "c1"),
        need("unanswered_call", "k1"),
        need("fax_in", "f1"),
      ]);
      await vi.advanceTimersByTimeAsync(15_000);
      expect(t.toasts.map((x) => x.title)).toEqual([
        "Text from Dana Reyes",
        "Team Chat — Dana Reyes",
        "Unanswered call from Dana Reyes",
      ]);
      expect(t.asked.filter((a) => a.endsWith("/incoming"))).toHaveLength(1);
    });

    it("five new items in one look give two notifications and a summary", async () => {
      const t = setup({ incoming: () => ({ fail: new DeskError("not_found", "No.", 404) }) });
      t.look.join(t.client, "acme");
      await flush();
      t.setNeeds(["1", "2", "3", "4", "5"].map((id) => need("voicemail", id)));
      await vi.advanceTimersByTimeAsync(15_000);
      expect(t.toasts.map((x) => x.title)).toEqual([
        "Voicemail from Dana Reyes",
        "Voicemail from Dana Reyes",
        "3 more need you",
      ]);
    });

    it("with notifications off nothing is shown, and the tray still counts", async () => {
      const t = setup(
        { incoming: () => ({ fail: new DeskError("not_found", "No.", 404) }) },
        { notificationsOn: () => false },
      );
      t.look.join(t.client, "acme");
      await flush();
      t.setNeeds([need("voicemail", "v1")]);
      await vi.advanceTimersByTimeAsync(15_000);
      expect(t.toasts).toEqual([]);
      expect(t.trays).toEqual([0, 1]);
    });

    it("an arrival older than the service's window is remembered, not announced", async () => {
      const t = setup();
      t.look.join(t.client, "acme");
      await flush();
      t.setArrivals([
        {
          kind: "text",
          id: "old",
          who: "Dana",
          detail: "",
          at: new Date(Date.now() - 180_000).toISOString(),
        },
      ]);
      await vi.advanceTimersByTimeAsync(15_000);
      expect(t.toasts).toEqual([]);
    });

    it("every look gives the attention counts their beat", async () => {
      const t = setup();
      t.look.join(t.client, "acme");
      await vi.advanceTimersByTimeAsync(15_000);
      expect(t.beats.n).toBe(2);
    });
  });

  it("the last one leaving resets to an honest blank; coming back starts with a look that announces nothing", async () => {
    const t = setup({ incoming: () => ({ fail: new DeskError("not_found", "No.", 404) }) });
    t.setNeeds([need("voicemail", "v1")]);
    const a = t.look.join(t.client, "acme");
    const b = t.look.join(t.client, "acme");
    await flush();
    a();
    expect(t.look.get().home).not.toBeNull();
    b();
    expect(t.look.get()).toEqual(EMPTY_LIVE);
    expect(t.streams[0].closed).toBe(true);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(t.homes()).toBe(1);
    t.setNeeds([need("voicemail", "v1"), need("voicemail", "v2")]);
    t.look.join(t.client, "acme");
    await flush();
    expect(t.toasts).toEqual([]);
    // Whether the service offers arrivals stays known for the window.
    expect(t.asked.filter((x) => x.endsWith("/incoming"))).toHaveLength(1);
  });
});
