/**
 * A stand-in for the native host's page carrier, for tests of the bridge and of everything built
 * on it (session, root, shell). It records every command and lets a test answer, refuse or hold
 * each one, and broadcast host events. Never imported by the application itself.
 */
import type { HostAnswer, HostCommand, HostTransport } from "./bridge";

export type CommandAnswer = (args: Record<string, unknown> | undefined) => unknown;

export interface FakeHost {
  /** Every command in the order sent, with its arguments. */
  calls: Array<{ cmd: string; args: Record<string, unknown> | undefined }>;
  /** The commands sent, by name only. */
  sent(cmd?: string): Array<Record<string, unknown> | undefined>;
  /** Replace the answer of one command; throwing in it refuses the command. */
  answer(cmd: string, fn: CommandAnswer): void;
  /** Broadcast a host event to every page listener. */
  emit(event: string, payload: unknown): void;
  /** How many page listeners an event has now. */
  listeners(event: string): number;
  /** Make subscriptions to this event fail, or (with `hold`) wait until released. */
  failListen(event: string): void;
  holdListen(event: string): () => void;
  uninstall(): void;
}

/** Default answers: what a healthy host with nothing stored says, in the answers it promises. */
const DEFAULTS: { [C in HostCommand]?: () => HostAnswer<C> } = {
  credential_load: () => null,
  window_toggle_maximise: () => true,
  window_is_maximised: () => false,
  deep_link_take: () => null,
  hotkey_status: () => ({ key: "Ctrl+Shift+Space", registered: true, problem: null }),
  system_info: () => ({
    app_version: "0.1.0",
    os: "linux",
    arch: "x86_64",
    webview: "WebKitGTK",
    dpi_scale: 1,
  }),
  desk_toast: () => false,
  notify_permission: () => "granted",
  notify_request: () => "granted",
  autostart_enabled: () => false,
};

export function installFakeHost(answers: Record<string, CommandAnswer> = {}): FakeHost {
  const table: Record<string, CommandAnswer | undefined> = { ...DEFAULTS, ...answers };
  const calls: FakeHost["calls"] = [];
  const subs = new Map<string, Set<(payload: unknown) => void>>();
  const failing = new Set<string>();
  const held = new Map<string, Promise<void>>();

  const transport: HostTransport = {
    async invoke(cmd, args) {
      calls.push({ cmd, args });
      const fn = table[cmd];
      return fn ? fn(args) : null;
    },
    async listen(event, fn) {
      await held.get(event);
      if (failing.has(event)) throw new Error(`Could not listen to ${event}.`);
      const set = subs.get(event) ?? new Set();
      subs.set(event, set);
      // A wrapper, so two subscriptions of one function are two listeners, as in the host.
      const entry = (payload: unknown) => fn(payload);
      set.add(entry);
      return () => {
        set.delete(entry);
      };
    },
    emit(event, payload) {
      for (const fn of [...(subs.get(event) ?? [])]) fn(payload);
    },
  };

  const scope = globalThis as { __velmaroHost?: HostTransport };
  const before = scope.__velmaroHost;
  scope.__velmaroHost = transport;

  return {
    calls,
    sent: (cmd) => calls.filter((c) => cmd === undefined || c.cmd === cmd).map((c) => c.args),
    answer(cmd, fn) {
      table[cmd] = fn;
    },
    emit: (event, payload) => transport.emit(event, payload),
    listeners: (event) => subs.get(event)?.size ?? 0,
    failListen(event) {
      failing.add(event);
    },
    holdListen(event) {
      let release = () => {};
      held.set(
        event,
        new Promise<void>((resolve) => {
          release = () => {
            held.delete(event);
            resolve();
          };
        }),
      );
      return release;
    },
    uninstall() {
      scope.__velmaroHost = before;
    },
  };
}
