import { useEffect, useId, useRef, useState, type CSSProperties, type RefObject } from "react";
import { useSession } from "./session";
import { useModal } from "../ui/modal";
import { keepOnTop, notificationsOn, setKeepOnTop, setNotificationsOn } from "../ui/prefs";
import { bridge, osLabel } from "../platform/bridge";
import { applyAppearance, readAppearance, type Appearance } from "../ui/theme";
import { Avatar } from "../ui/avatar";
import { Icon } from "../ui/icons";
import "../ui/styles/window.css";

const ignore = () => {};

/** The system's own name, for "Start with …" and "Following …": the host reports it; a browser guesses. */
export function useSystemName(): string {
  const [name, setName] = useState(() => guessSystem(globalThis.navigator?.userAgent ?? ""));
  useEffect(() => {
    if (bridge.platform() !== "host") return;
    let live = true;
    bridge.systemInfo().then((info) => {
      const label = osLabel(info.os);
      if (live && label) setName(label);
    }, ignore);
    return () => {
      live = false;
    };
  }, []);
  return name;
}

export function guessSystem(userAgent: string): string {
  if (/windows/i.test(userAgent)) return "Windows";
  if (/mac os|macintosh/i.test(userAgent)) return "macOS";
  if (/linux|x11/i.test(userAgent)) return "Linux";
  return "the system";
}

type Anchor = { from: "chip" | "header"; rail: boolean; button: RefObject<HTMLElement | null> };

/** The space between a popover and what opened it, the same for every popover. */
const POPOVER_GAP = 6;

function useAccountMenu() {
  const [open, setOpen] = useState(false);
  const trigger = useRef<HTMLButtonElement>(null);
  return { open, setOpen, trigger };
}

function whoLabel(name: string | null | undefined): { name: string; accessible: string } {
  const n = name?.trim() ?? "";
  return { name: n || "Signed in", accessible: `Signed in as ${n || "you"}` };
}

/** At the foot of the dock: the person, the open business, and the menu behind them. */
export function AccountChip({ rail }: { rail: boolean }) {
  const session = useSession();
  const { open, setOpen, trigger } = useAccountMenu();
  const business = session.tenants?.find((t) => t.id === session.tenantId);
  const who = whoLabel(session.user?.name);
  return (
    <>
      <button
        ref={trigger}
        type="button"
        className={rail ? "account-chip account-chip-rail" : "account-chip"}
        aria-label={who.accessible}
        title={session.user?.name || undefined}
        aria-haspopup="dialog"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        <Avatar name={session.user?.name || session.user?.email || ""} size="sm" />
        {!rail && (
          <>
            <span className="account-chip-text">
              <span className="account-chip-name">{who.name}</span>
              {business && <span className="account-chip-business">{business.name}</span>}
            </span>
            <Icon id="i-dots" size={16} />
          </>
        )}
      </button>
      {open && (
        <AccountMenu
          anchor={{ from: "chip", rail, button: trigger }}
          trigger={trigger}
          onClose={() => setOpen(false)}
        />
      )}
    </>
  );
}

/** At compact width: a round avatar button in the page header. */
export function AccountButton() {
  const session = useSession();
  const { open, setOpen, trigger } = useAccountMenu();
  const who = whoLabel(session.user?.name);
  return (
    <>
      <button
        ref={trigger}
        type="button"
        className="account-button"
        aria-label={who.accessible}
        title={session.user?.name || undefined}
        aria-haspopup="dialog"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        <Avatar name={session.user?.name || session.user?.email || ""} size="md" />
      </button>
      {open && (
        <AccountMenu
          anchor={{ from: "header", rail: false, button: trigger }}
          trigger={trigger}
          onClose={() => setOpen(false)}
        />
      )}
    </>
  );
}

/**
 * From the chip the menu opens upward, from the rail's avatar beside the rail, from the header
 * button below it; each keeps the popovers' gap from what opened it. Before the button is measured
 * (it always is in a window) the fixed spots stand.
 */
function placement({ from, rail, button }: Anchor): CSSProperties {
  const rect = button.current?.getBoundingClientRect();
  const dock = button.current?.closest(".dock")?.getBoundingClientRect();
  const measured = rect && rect.width > 0;
  if (from === "header") {
    if (!measured) return { top: 56, right: 12 };
    return {
      top: Math.round(rect.bottom + POPOVER_GAP),
      right: Math.max(8, Math.round(window.innerWidth - rect.right)),
    };
  }
  if (!measured) return rail ? { left: 72, bottom: 12 } : { left: 16, bottom: 64 };
  if (rail) {
    return {
      left: Math.round((dock?.right ?? rect.right) + POPOVER_GAP),
      bottom: Math.max(8, Math.round(window.innerHeight - rect.bottom)),
    };
  }
  return {
    left: Math.round(rect.left),
    bottom: Math.round(window.innerHeight - rect.top + POPOVER_GAP),
  };
}

interface MenuProps {
  anchor: Anchor;
  trigger: RefObject<HTMLElement | null>;
  onClose: () => void;
}

const APPEARANCES: { value: Appearance; label: string }[] = [
  { value: "light", label: "Light" },
  { value: "dark", label: "Dark" },
  { value: "system", label: "System" },
];

/** The one place for the person, the open business and this computer's switches. */
export function AccountMenu({ anchor, trigger, onClose }: MenuProps) {
  const session = useSession();
  const surface = useRef<HTMLDivElement>(null);
  const system = useSystemName();
  // Read afresh on every opening: another window or a reset may have changed them.
  const [appearance, setAppearance] = useState<Appearance>(readAppearance);
  const [notify, setNotify] = useState(notificationsOn);
  const [onTop, setOnTop] = useState(keepOnTop);
  const [style] = useState(() => placement(anchor));

  useModal({ ref: surface, open: true, onClose, modal: false });

  // A press anywhere outside closes it; the trigger's own press toggles it instead.
  useEffect(() => {
    const onDown = (e: PointerEvent) => {
      const t = e.target as Node;
      if (surface.current?.contains(t) || trigger.current?.contains(t)) return;
      onClose();
    };
    document.addEventListener("pointerdown", onDown);
    return () => document.removeEventListener("pointerdown", onDown);
  }, [onClose, trigger]);

  const business = session.tenants?.find((t) => t.id === session.tenantId);
  const who = whoLabel(session.user?.name);

  const choose = (mode: Appearance) => {
    applyAppearance(mode);
    setAppearance(mode);
  };

  const flipNotify = () => {
    const on = !notify;
    setNotificationsOn(on);
    setNotify(on);
    // This press is the only moment the application ever asks for permission.
    if (on) void bridge.notify.ask();
  };

  const flipOnTop = () => {
    const on = !onTop;
    setKeepOnTop(on);
    setOnTop(on);
    bridge.win.setAlwaysOnTop(on).catch(ignore);
  };

  return (
    <div
      ref={surface}
      className="popover account-menu"
      role="dialog"
      aria-label="Account and this computer"
      style={style}
      data-from={anchor.from}
    >
      <div className="account-head">
        <Avatar name={session.user?.name || session.user?.email || ""} size="md" />
        <div className="account-head-text">
          <span className="account-head-name">{who.name}</span>
          {session.user?.email && <span className="account-head-email">{session.user.email}</span>}
        </div>
      </div>

      {business && (
        <section className="account-section" aria-label="Business">
          <h3 className="account-section-title">Business</h3>
          <p className="account-business">{business.name}</p>
        </section>
      )}

      <section className="account-section" aria-label="Appearance">
        <h3 className="account-section-title">Appearance</h3>
        <div className="segmented" role="radiogroup" aria-label="Appearance">
          {APPEARANCES.map((a) => (
            <button
              key={a.value}
              type="button"
              role="radio"
              aria-checked={appearance === a.value}
              onClick={() => choose(a.value)}
            >
              {a.label}
            </button>
          ))}
        </div>
        <p className="account-note">
          {appearance === "system"
            ? `Following ${system}, and changing when it does.`
            : "Remembered on this computer."}
        </p>
      </section>

      <section className="account-section" aria-label="This computer">
        <h3 className="account-section-title">This computer</h3>
        <SwitchRow
          label="Notifications"
          on={notify}
          onFlip={flipNotify}
          note={
            notify
              ? `A ${system} notification when something new needs you.`
              : "Off. The tray still shows the count."
          }
        />
        <SwitchRow
          label="Keep on top"
          on={onTop}
          onFlip={flipOnTop}
          note={onTop ? "Stays above other windows." : "Behaves like any other window."}
        />
        {bridge.autostart.available && <AutostartRow system={system} />}
      </section>

      <button
        type="button"
        className="account-signout"
        onClick={() => {
          onClose();
          void session.signOut();
        }}
      >
        <Icon id="i-power" size={16} />
        Sign out
      </button>
    </div>
  );
}

function AutostartRow({ system }: { system: string }) {
  const [on, setOn] = useState<boolean | null>(null);
  const [problem, setProblem] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    let live = true;
    bridge.autostart.enabled().then(
      (v) => live && setOn(v === true),
      () => live && setProblem(`Couldn't check whether Velmaro starts with ${system}.`),
    );
    return () => {
      live = false;
    };
  }, [system]);

  const flip = async () => {
    if (on === null || busy) return;
    const want = !on;
    setBusy(true);
    try {
      await bridge.autostart.set(want);
      setOn(want);
      setProblem(null);
    } catch {
      setProblem(
        want
          ? `${system} didn't let Velmaro start automatically. Try again.`
          : `${system} didn't let Velmaro stop starting automatically. Try again.`,
      );
    } finally {
      setBusy(false);
    }
  };

  const note =
    problem ??
    (on ? `Opens in the tray when you sign in to ${system}.` : on === false ? "Start it yourself." : "");
  return (
    <SwitchRow
      label={`Start with ${system}`}
      on={on === true}
      disabled={on === null || busy}
      onFlip={() => void flip()}
      note={note}
      problem={problem !== null}
    />
  );
}

interface SwitchRowProps {
  label: string;
  on: boolean;
  onFlip: () => void;
  note: string;
  disabled?: boolean;
  problem?: boolean;
}

function SwitchRow({ label, on, onFlip, note, disabled = false, problem = false }: SwitchRowProps) {
  const id = useId();
  return (
    <div className="switch-row">
      <div className="switch-row-text">
        <span id={`${id}-label`} className="switch-row-label">
          {label}
        </span>
        <span id={`${id}-note`} className={problem ? "account-note account-note-err" : "account-note"}>
          {note}
        </span>
      </div>
      <button
        type="button"
        role="switch"
        className="switch"
        aria-checked={on}
        aria-labelledby={`${id}-label`}
        aria-describedby={`${id}-note`}
        disabled={disabled}
        onClick={onFlip}
      >
        <span className="switch-knob" aria-hidden="true" />
      </button>
    </div>
  );
}
