/**
 * The live event stream: the service says the moment something of a kind happened, and the live
 * look re-reads through its ordinary routes. It goes through the API client rather than the web
 * view's event source, which cannot send the bearer token; the client's 401 and path rules then
 * hold for it too. Every failure is silent: when the stream cannot be held, the poll carries on.
 */
import { DeskError, type ConnState } from "../../api/client";
import { sseReader } from "./sse";

/** Silence longer than this means a proxy or a sleeping laptop dropped the connection unsaid. */
export const IDLE_MS = 60_000;
export const MAX_STREAM_BACKOFF_MS = 60_000;

/** The pause before the next attempt: 2 s, 4 s, … up to a minute. */
export function streamDelay(failures: number): number {
  if (!(failures > 0)) return 0;
  return Math.min(MAX_STREAM_BACKOFF_MS, 1_000 * 2 ** failures);
}

const FINAL_CODES = new Set(["invalid_path", "unauthenticated"]);
const FINAL_STATUSES = new Set([401, 403, 404, 501]);

/** Whether asking again could never change the answer. */
export function isFinal(err: unknown): boolean {
  return err instanceof DeskError && (FINAL_CODES.has(err.code) || FINAL_STATUSES.has(err.status));
}

export interface StreamClient {
  readonly connection: ConnState;
  stream(path: string, signal: AbortSignal): Promise<Response>;
}

/** Closes the stream for good when called; `reopen` drops the attempt in hand and tries again at once. */
export interface LiveStream {
  (): void;
  reopen(): void;
}

/**
 * Opens the stream and keeps it open until closed for good. `onHeld` hears true once the stream
 * is open and reading, and false when it drops or stops.
 */
export function openLiveStream(
  client: StreamClient,
  path: string,
  onEvent: (kind: string) => void,
  onHeld: (held: boolean) => void,
  idleMs: number = IDLE_MS,
): LiveStream {
  let closed = false;
  let failures = 0;
  let retry: ReturnType<typeof setTimeout> | null = null;
  let stopAttempt: (() => void) | null = null;
  let hurry = false;

  const tell = (fn: () => void) => {
    try {
      fn();
    } catch {
      // A failing listener never drops the stream.
    }
  };

  const run = async (): Promise<void> => {
    retry = null;
    if (closed) return;
    if (client.connection === "signed-out") {
      close();
      return;
    }
    const ctl = new AbortController();
    let reader: ReadableStreamDefaultReader<Uint8Array> | null = null;
    let watchdog: ReturnType<typeof setTimeout> | null = null;
    let held = false;
    const stop = () => {
      ctl.abort();
      // A body that does not follow the signal still ends its pending read when cancelled.
      reader?.cancel().catch(() => {});
    };
    stopAttempt = stop;
    const arm = () => {
      if (watchdog) clearTimeout(watchdog);
      watchdog = setTimeout(stop, idleMs);
    };

    try {
      const res = await client.stream(path, ctl.signal);
      if (!res.body) {
        // A web view that cannot stream a body gains nothing from asking again.
        close();
        return;
      }
      reader = res.body.getReader();
      if (ctl.signal.aborted) return;
      failures = 0;
      held = true;
      tell(() => onHeld(true));
      arm();
      const sse = sseReader();
      while (!closed && !ctl.signal.aborted) {
        const { done, value } = await reader.read();
        if (done) break;
        arm();
        for (const event of sse.push(value)) {
          if (event.event !== "message") tell(() => onEvent(event.event));
        }
      }
    } catch (err) {
      if (isFinal(err)) close();
    } finally {
      if (watchdog) clearTimeout(watchdog);
      reader?.cancel().catch(() => {});
      if (stopAttempt === stop) stopAttempt = null;
      if (held) tell(() => onHeld(false));
    }

    if (closed) return;
    if (hurry) {
      hurry = false;
      failures = 0;
      void run();
      return;
    }
    failures += 1;
    retry = setTimeout(() => void run(), streamDelay(failures));
  };

  const close = () => {
    closed = true;
    if (retry) clearTimeout(retry);
    retry = null;
    stopAttempt?.();
  };

  const reopen = () => {
    if (closed) return;
    if (stopAttempt) {
      hurry = true;
      stopAttempt();
    } else if (retry) {
      clearTimeout(retry);
      failures = 0;
      void run();
    }
  };

  void run();
  return Object.assign(() => close(), { reopen });
}
