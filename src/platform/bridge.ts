/**
 * The one door to the machine. Inside the native host every operation is a host command or a host
 * event; in an ordinary browser (development) each has a fallback that is honest about being one,
 * so screens never need to know where they run. It offers no audio and no calling path: a desk
 * phone carries every conversation.
 */
import { ListenerSet } from "./listeners";

/** The session credential kept in the operating system's credential store. */
export interface StoredCredential {
  token: string;
  expiresAt: string;
  account: string;
}

/** What a click on a notification opens: an `area` plus an item id, all text. */
export type ToastTarget = Record<string, string>;

export interface HotkeyStatus {
  key: string;
  registered: boolean;
  problem: string | null;
}

export interface SystemInfo {
  app_version: string;
  os: string;
  arch: string;
  webview: string;
  dpi_scale: number;
}

export interface FoundUpdate {
  version: string;
  notes: string | null;
  date: string | null;
  /** Fetch and verify the installer without installing it. */
  download(): Promise<void>;
  /** Run the installer, then restart the application. */
  installAndRestart(): Promise<void>;
}

export type Platform = "host" | "browser";
export type Distribution = "direct" | "store";
export type TrayConnection = "live" | "offline" | "signed-out";
export type NotifyPermission = "granted" | "denied" | "default";

/** Ends a subscription; `ready` settles once the host has it (or could not make it). */
export type Subscription = (() => void) & { ready: Promise<void> };

/** The carrier the host injects at document start. Only this module knows its name. */
export interface HostTransport {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, fn: (payload: unknown) => void): Promise<() => void>;
  emit(event: string, payload: unknown): void;
}

declare global {
  interface Window {
    __velmaroHost?: HostTransport;
  }
}

/** A command that takes no arguments. */
type NoArgs = Record<string, never>;

/**
 * Every host command the page sends, with its arguments and the answer the host promises. The host
 * is another program, so its answers are still read as `unknown` and checked where they are used;
 * the map keeps the page's names and arguments in one place, and `COMMAND_ARGS` below lets a test
 * hold them against the host's own registrations.
 */
export interface HostCommands {
  credential_load: { args: NoArgs; answer: StoredCredential | null };
  credential_save: { args: { cred: StoredCredential }; answer: null };
  credential_clear: { args: NoArgs; answer: null };
  window_set_always_on_top: { args: { on: boolean }; answer: null };
  window_minimise: { args: NoArgs; answer: null };
  window_hide_to_tray: { args: NoArgs; answer: null };
  /** Answers whether the window is maximised afterwards. */
  window_toggle_maximise: { args: NoArgs; answer: boolean };
  window_is_maximised: { args: NoArgs; answer: boolean };
  app_quit: { args: NoArgs; answer: null };
  app_restart: { args: NoArgs; answer: null };
  /** A whole number from 0 to 2³²−1. */
  tray_set_badge: { args: { count: number }; answer: null };
  tray_set_tooltip: { args: { text: string }; answer: null };
  tray_set_connection: { args: { state: TrayConnection }; answer: null };
  /** A packaged toast; false where the system has none, and the ordinary notification is used. */
  desk_toast: { args: { title: string; body: string; target: ToastTarget | null }; answer: boolean };
  notify_permission: { args: NoArgs; answer: NotifyPermission };
  notify_request: { args: NoArgs; answer: NotifyPermission };
  notify_send: {
    args: { id: number; title: string; body: string; sound: string; extra: ToastTarget | null };
    answer: null;
  };
  autostart_enabled: { args: NoArgs; answer: boolean };
  autostart_set: { args: { on: boolean }; answer: null };
  page_open: { args: { url: string }; answer: null };
  /** The link that started the application, once. */
  deep_link_take: { args: NoArgs; answer: string | null };
  hotkey_status: { args: NoArgs; answer: HotkeyStatus };
  system_info: { args: NoArgs; answer: SystemInfo };
  update_check: {
    args: { timeout_ms: number };
    answer: { version: string; notes: string | null; date: string | null } | null;
  };
  update_download: { args: { version: string }; answer: null };
  update_install: { args: { version: string }; answer: null };
}

export type HostCommand = keyof HostCommands;
export type HostArgs<C extends HostCommand> = HostCommands[C]["args"];
export type HostAnswer<C extends HostCommand> = HostCommands[C]["answer"];

/** Every command's argument names, as the host registers them; the compiler keeps it whole. */
export const COMMAND_ARGS: { readonly [C in HostCommand]: readonly (keyof HostArgs<C>)[] } = {
  credential_load: [],
  credential_save: ["cred"],
  credential_clear: [],
  window_set_always_on_top: ["on"],
  window_minimise: [],
  window_hide_to_tray: [],
  window_toggle_maximise: [],
  window_is_maximised: [],
  app_quit: [],
  app_restart: [],
  tray_set_badge: ["count"],
  tray_set_tooltip: ["text"],
  tray_set_connection: ["state"],
  desk_toast: ["title", "body", "target"],
  notify_permission: [],
  notify_request: [],
  notify_send: ["id", "title", "body", "sound", "extra"],
  autostart_enabled: [],
  autostart_set: ["on"],
  page_open: ["url"],
  deep_link_take: [],
  hotkey_status: [],
  system_info: [],
  update_check: ["timeout_ms"],
  update_download: ["version"],
  update_install: ["version"],
};

/** Every host event the page hears, with the payload the host promises (read as `unknown` too). */
export interface HostEvents {
  "desk://toast-click": ToastTarget;
  "desk://notification": { id?: number; extra?: ToastTarget | null };
  "desk://maximised": boolean;
  "desk://link": string;
}

export type HostEvent = keyof HostEvents;

/** The Windows notification chime; on other systems the host maps it to the desktop's own. */
export const TOAST_SOUND = "Default";
export const DEV_CREDENTIAL_KEY = "kd-desk-dev-credential";
/** A day's notifications, not a session's. */
export const TARGET_TABLE_SIZE = 200;
export const UPDATE_CHECK_LIMIT_MS = 30_000;
const NUMBER_MODULO = 2_000_000_000;

export interface BridgeOptions {
  distribution?: Distribution;
  /** The notification number before the first one sent (random below 1 000 000 unless given). */
  startNumber?: number;
  /** Whether a page the host's opener refuses may still open in a new browsing context here. */
  devBuild?: boolean;
}

export type Bridge = ReturnType<typeof createBridge>;

function currentHost(): HostTransport | null {
  const candidate = (globalThis as { __velmaroHost?: unknown }).__velmaroHost;
  if (candidate && typeof (candidate as HostTransport).invoke === "function")
    return candidate as HostTransport;
  return null;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return !!value && typeof value === "object" && !Array.isArray(value);
}

/** A flat text-to-text map, or null when the payload names no area. */
function asTarget(value: unknown): ToastTarget | null {
  if (!isRecord(value) || typeof value.area !== "string") return null;
  const target: ToastTarget = {};
  for (const [key, v] of Object.entries(value)) target[key] = typeof v === "string" ? v : String(v);
  return target;
}

function asCredential(value: unknown): StoredCredential | null {
  if (!isRecord(value)) return null;
  const text = (v: unknown) => (typeof v === "string" ? v : "");
  return { token: text(value.token), expiresAt: text(value.expiresAt), account: text(value.account) };
}

function sessionStore(): Storage | null {
  try {
    return globalThis.sessionStorage ?? null;
  } catch {
    // Some embedders throw on the mere access when storage is switched off.
    return null;
  }
}

function browserNotification(): typeof Notification | null {
  return typeof Notification === "function" ? Notification : null;
}

/**
 * Starts a host-event subscription without waiting for it. Ending it before the host has it ends
 * it as soon as it exists, so an early unsubscribe never leaves a listener behind.
 */
function subscribe(event: HostEvent, fn: (payload: unknown) => void): Subscription {
  const host = currentHost();
  let ended = false;
  let unlisten: (() => void) | null = null;
  let ready: Promise<void> = Promise.resolve();
  if (host) {
    ready = Promise.resolve()
      .then(() => host.listen(event, fn))
      .then(
        (off) => {
          if (ended) safely(off);
          else unlisten = off;
        },
        () => {
          // The subscriber simply hears nothing.
        },
      );
  }
  const end = () => {
    if (ended) return;
    ended = true;
    if (unlisten) safely(unlisten);
    unlisten = null;
  };
  return Object.assign(end, { ready });
}

function safely(fn: () => void): void {
  try {
    fn();
  } catch {
    // Ending a subscription the host already dropped is not worth a word.
  }
}

function withTimeLimit<T>(work: Promise<T>, ms: number, sentence: string): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(sentence)), ms);
  });
  return Promise.race([work, limit]).finally(() => clearTimeout(timer));
}

export function createBridge(options: BridgeOptions = {}) {
  const distribution: Distribution =
    options.distribution ?? (__DISTRIBUTION__ === "store" ? "store" : "direct");
  const devBuild = options.devBuild ?? __DEV_BUILD__;

  let lastNumber = options.startNumber ?? Math.floor(Math.random() * 1_000_000);
  const targets = new Map<number, ToastTarget>();
  const clickListeners = new ListenerSet<ToastTarget | null>();
  let clicksWired = false;

  function nextNumber(): number {
    lastNumber = (lastNumber + 1) % NUMBER_MODULO;
    return lastNumber;
  }

  function remember(id: number, target: ToastTarget): void {
    targets.delete(id);
    targets.set(id, target);
    while (targets.size > TARGET_TABLE_SIZE) {
      const oldest = targets.keys().next().value as number;
      targets.delete(oldest);
    }
  }

  function reportClick(target: ToastTarget | null): void {
    clickListeners.emit(target);
  }

  function wireClicks(): void {
    if (clicksWired) return;
    clicksWired = true;
    const toastClicks = subscribe("desk://toast-click", (payload) => reportClick(asTarget(payload)));
    const host = currentHost();
    if (!host) return;
    Promise.resolve()
      .then(() =>
        host.listen("desk://notification" satisfies HostEvent, (payload) => {
          const extra = isRecord(payload) ? asTarget(payload.extra) : null;
          if (extra) return reportClick(extra);
          const id = isRecord(payload) ? payload.id : undefined;
          if (typeof id === "number") return reportClick(targets.get(id) ?? null);
          reportClick(null);
        }),
      )
      .catch(() => {
        // Let the next listener try again, without leaving the first source heard twice.
        toastClicks();
        clicksWired = false;
      });
  }

  /** What the host answers is checked by the caller: `HostAnswer<C>` is a promise, not a proof. */
  async function invoke<C extends HostCommand>(
    cmd: C,
    ...args: HostArgs<C> extends NoArgs ? [] : [HostArgs<C>]
  ): Promise<unknown> {
    const host = currentHost();
    if (!host) throw new Error("The Velmaro host is not here.");
    return host.invoke(cmd, args[0]);
  }

  async function showInHost(title: string, body: string, target: ToastTarget | null): Promise<void> {
    try {
      if ((await invoke("desk_toast", { title, body, target })) === true) return;
    } catch {
      // A host without packaged toasts: the ordinary notification facility below.
    }
    try {
      // Never asked for here: a prompt from a timer is one people refuse on reflex.
      if ((await invoke("notify_permission")) !== "granted") return;
      const id = nextNumber();
      if (target) remember(id, target);
      await invoke("notify_send", { id, title, body, sound: TOAST_SOUND, extra: target });
    } catch {
      // Focus Assist, a policy, no daemon: the tray count is the fallback channel.
    }
  }

  function showInBrowser(title: string, body: string, target: ToastTarget | null): void {
    const N = browserNotification();
    if (!N || N.permission !== "granted") return;
    try {
      const shown = new N(title, { body });
      shown.onclick = () => {
        try {
          globalThis.focus?.();
        } catch {
          // Nothing to bring forward.
        }
        shown.close();
        reportClick(target);
      };
    } catch {
      // Some browsers allow notifications only from a service worker.
    }
  }

  function openInBrowsingContext(url: string): boolean {
    try {
      globalThis.open?.(url, "_blank", "noopener,noreferrer");
      return true;
    } catch {
      return false;
    }
  }

  const hostFacility = () => currentHost() !== null && distribution === "direct";

  return {
    /** Decided afresh on every call: the host may inject its carrier after this module loads. */
    platform(): Platform {
      return currentHost() ? "host" : "browser";
    },

    distribution,

    credentials: {
      /** True only inside the host, where the token lives in the system's credential store. */
      get secure(): boolean {
        return currentHost() !== null;
      },

      /** Inside the host a refusal reaches the caller, which treats it as no credential. */
      async load(): Promise<StoredCredential | null> {
        if (currentHost()) return asCredential(await invoke("credential_load"));
        try {
          const text = sessionStore()?.getItem(DEV_CREDENTIAL_KEY);
          return text ? asCredential(JSON.parse(text)) : null;
        } catch {
          return null;
        }
      },

      async save(cred: StoredCredential): Promise<void> {
        const record = { token: cred.token, expiresAt: cred.expiresAt, account: cred.account };
        if (currentHost()) {
          await invoke("credential_save", { cred: record });
          return;
        }
        try {
          sessionStore()?.setItem(DEV_CREDENTIAL_KEY, JSON.stringify(record));
        } catch {
          // The session simply does not survive a reload.
        }
      },

      async clear(): Promise<void> {
        if (currentHost()) {
          await invoke("credential_clear");
          return;
        }
        try {
          sessionStore()?.removeItem(DEV_CREDENTIAL_KEY);
        } catch {
          // Nothing was kept, so nothing is left behind.
        }
      },
    },

    win: {
      async setAlwaysOnTop(on: boolean): Promise<void> {
        if (currentHost()) await invoke("window_set_always_on_top", { on });
      },
      async minimise(): Promise<void> {
        if (currentHost()) await invoke("window_minimise");
      },
      async hideToTray(): Promise<void> {
        if (currentHost()) await invoke("window_hide_to_tray");
      },
      async quit(): Promise<void> {
        if (currentHost()) await invoke("app_quit");
      },
      /** Answers whether the window is maximised now. */
      async toggleMaximise(): Promise<boolean> {
        if (!currentHost()) return false;
        return (await invoke("window_toggle_maximise")) === true;
      },
      async isMaximised(): Promise<boolean> {
        if (!currentHost()) return false;
        return (await invoke("window_is_maximised")) === true;
      },
      onMaximised(fn: (maximised: boolean) => void): Subscription {
        return subscribe("desk://maximised", (payload) => fn(payload === true));
      },
    },

    tray: {
      async setBadge(count: number): Promise<void> {
        if (!currentHost()) return;
        const whole = Number.isFinite(count) ? Math.min(Math.max(0, Math.trunc(count)), 0xffff_ffff) : 0;
        await invoke("tray_set_badge", { count: whole });
      },
      async setTooltip(text: string): Promise<void> {
        if (currentHost()) await invoke("tray_set_tooltip", { text });
      },
      async setConnection(state: TrayConnection): Promise<void> {
        if (currentHost()) await invoke("tray_set_connection", { state });
      },
    },

    /** `fn` decides what a notification click opens; the host brings the window forward itself. */
    onToastClick(fn: (target: ToastTarget | null) => void): () => void {
      const off = clickListeners.add(fn);
      if (currentHost()) wireClicks();
      return off;
    },

    notify: {
      /** Only from a person's own press (the notifications switch), never from a timer. */
      async ask(): Promise<NotifyPermission> {
        try {
          if (currentHost()) {
            const now = await invoke("notify_permission");
            if (now === "granted") return "granted";
            const answer = await invoke("notify_request");
            return answer === "granted" || answer === "denied" ? answer : "default";
          }
          const N = browserNotification();
          if (!N) return "denied";
          if (N.permission === "default") return await N.requestPermission();
          return N.permission;
        } catch {
          // The tray count remains the fallback.
          return "denied";
        }
      },

      /** Never asks for permission, inside the host or out; failures are silent. */
      async show(title: string, body: string, target: ToastTarget | null = null): Promise<void> {
        if (currentHost()) await showInHost(title, body, target);
        else showInBrowser(title, body, target);
      },
    },

    autostart: {
      get available(): boolean {
        return hostFacility();
      },
      /** A refusal reaches the caller: the account menu says it could not check, rather than "off". */
      async enabled(): Promise<boolean> {
        if (!hostFacility()) return false;
        return (await invoke("autostart_enabled")) === true;
      },
      async set(on: boolean): Promise<void> {
        if (hostFacility()) await invoke("autostart_set", { on });
      },
    },

    /**
     * Opens a portal page (password reset, a sign-in provider's start page) in the person's own
     * browser. Inside a release build a page the host refuses is not opened at all: rendered in
     * this window it would have people type a provider's password where their browser's
     * protections do not reach. Answers whether it was opened.
     */
    async openExternal(url: string): Promise<boolean> {
      if (currentHost()) {
        try {
          await invoke("page_open", { url });
          return true;
        } catch {
          if (!devBuild) return false;
        }
      }
      return openInBrowsingContext(url);
    },

    telLinks: {
      /** The link that started the application, once. */
      async take(): Promise<string | null> {
        if (!currentHost()) return null;
        try {
          const link = await invoke("deep_link_take");
          return typeof link === "string" ? link : null;
        } catch {
          return null;
        }
      },
      /**
       * Every later link, as raw text. Await `ready` before `take()` so that a link arriving
       * between the two is not lost.
       */
      on(fn: (link: string) => void): Subscription {
        return subscribe("desk://link", (payload) => {
          if (typeof payload === "string") fn(payload);
        });
      },
    },

    async hotkeyStatus(): Promise<HotkeyStatus | null> {
      if (!currentHost()) return null;
      try {
        const answer = await invoke("hotkey_status");
        if (!isRecord(answer) || typeof answer.registered !== "boolean") return null;
        return {
          key: typeof answer.key === "string" ? answer.key : "Ctrl+Shift+Space",
          registered: answer.registered,
          problem: typeof answer.problem === "string" ? answer.problem : null,
        };
      } catch {
        return null;
      }
    },

    updater: {
      get available(): boolean {
        return hostFacility();
      },
      /** A failure of the check itself reaches the caller. */
      async check(): Promise<FoundUpdate | null> {
        if (!hostFacility()) return null;
        const answer = await withTimeLimit(
          invoke("update_check", { timeout_ms: UPDATE_CHECK_LIMIT_MS }),
          UPDATE_CHECK_LIMIT_MS,
          "The update check timed out.",
        );
        if (!isRecord(answer) || typeof answer.version !== "string") return null;
        const version = answer.version;
        return {
          version,
          notes: typeof answer.notes === "string" ? answer.notes : null,
          date: typeof answer.date === "string" ? answer.date : null,
          async download() {
            await invoke("update_download", { version });
          },
          async installAndRestart() {
            await invoke("update_install", { version });
            await invoke("app_restart");
          },
        };
      },
    },

    async systemInfo(): Promise<SystemInfo> {
      if (currentHost()) {
        const answer = await invoke("system_info");
        const fact = (v: unknown) => (typeof v === "string" ? v : "");
        const facts = isRecord(answer) ? answer : {};
        return {
          app_version: fact(facts.app_version),
          os: fact(facts.os),
          arch: fact(facts.arch),
          webview: fact(facts.webview),
          dpi_scale: typeof facts.dpi_scale === "number" && facts.dpi_scale > 0 ? facts.dpi_scale : 1,
        };
      }
      const ratio = globalThis.devicePixelRatio;
      return {
        app_version: "0.1.0-dev",
        os: globalThis.navigator?.userAgent ?? "",
        arch: "unknown",
        webview: "browser",
        dpi_scale: typeof ratio === "number" && Number.isFinite(ratio) && ratio > 0 ? ratio : 1,
      };
    },
  };
}

/** The system's name as people know it, from `SystemInfo.os` ("linux" → "Linux"). */
export function osLabel(os: string): string {
  const known: Record<string, string> = {
    linux: "Linux",
    windows: "Windows",
    macos: "macOS",
    darwin: "macOS",
  };
  const word = os.trim();
  return known[word.toLowerCase()] ?? (word ? word[0].toUpperCase() + word.slice(1) : "");
}

/** The window's one bridge. */
export const bridge = createBridge();
