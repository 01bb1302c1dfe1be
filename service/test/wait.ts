import type { Harness } from "./helpers.js";

/** Asks again every 250 ms until `check` gives something, or fails after `ms`. */
export async function waitFor<T>(
  check: () => Promise<T | null | undefined | false>,
  ms = 10_000,
): Promise<T> {
  const until = Date.now() + ms;
  for (;;) {
    const got = await check();
    if (got) return got;
    if (Date.now() > until) throw new Error(`still not so after ${ms} ms`);
    await new Promise((r) => setTimeout(r, 250));
  }
}

/** An open event stream of one business, collecting the names of the events it delivers. */
export async function openEvents(h: Harness, token: string, tenant: string) {
  const controller = new AbortController();
  const res = await fetch(`${h.base}/api/desk/v1/t/${tenant}/events`, {
    headers: { Authorization: `Bearer ${token}`, Accept: "text/event-stream" },
    signal: controller.signal,
  });
  if (res.status !== 200 || !res.body) throw new Error(`events: ${res.status}`);
  const seen: string[] = [];
  const reader = res.body.getReader();
  let buffer = "";
  void (async () => {
    try {
      for (;;) {
        const { value, done } = await reader.read();
        if (done) return;
        buffer += Buffer.from(value).toString("utf8");
        let end: number;
        while ((end = buffer.indexOf("\n\n")) >= 0) {
          const block = buffer.slice(0, end);
          buffer = buffer.slice(end + 2);
          const name = /^event: (.+)$/m.exec(block)?.[1];
          if (name) seen.push(name);
        }
      }
    } catch {
      // aborted at the end of the test
    }
  })();
  return {
    seen,
    /** resolves once an event of that name has arrived since the stream opened */
    next: (name: string, ms = 10_000) => waitFor(async () => seen.includes(name), ms),
    close: () => controller.abort(),
  };
}
