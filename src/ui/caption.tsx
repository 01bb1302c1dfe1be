import { useEffect, useState, type ReactNode } from "react";
import { bridge } from "../platform/bridge";
import { BrandMark } from "./brand";
import { Icon } from "./icons";
import "./styles/window.css";

interface CaptionProps {
  title: string;
  /** The shell shows the brand mark; the sign-in states do not. */
  brand?: boolean;
  /** The state's own buttons, placed before minimise. */
  extra?: ReactNode;
}

const CLOSE_TIP = "Closing hides Velmaro. It keeps running so you still get notified.";

/**
 * The window has no system frame, so every state wears this bar: a drag region (the host moves the
 * window from any element marked with data-drag-region) with minimise, maximise/restore and close.
 */
export function Caption({ title, brand = false, extra }: CaptionProps) {
  const [maximised, setMaximised] = useState(false);

  useEffect(() => {
    let live = true;
    bridge.win.isMaximised().then(
      (m) => live && setMaximised(m === true),
      () => {},
    );
    // Snapping and double-clicks change it behind our back; the host reports every resize.
    const off = bridge.win.onMaximised((m) => setMaximised(m === true));
    return () => {
      live = false;
      off();
    };
  }, []);

  const toggle = () => {
    bridge.win.toggleMaximise().then(
      (m) => setMaximised(m === true),
      () => {},
    );
  };
  const ignore = () => {};
  const maxWord = maximised ? "Restore" : "Maximise";

  return (
    <header className="caption" data-drag-region="">
      <div className="caption-title" data-drag-region="">
        {brand && <BrandMark size={22} />}
        <span data-drag-region="">{title}</span>
      </div>
      <div className="caption-buttons">
        {extra}
        <button
          type="button"
          className="caption-btn"
          aria-label="Minimise"
          title="Minimise"
          onClick={() => bridge.win.minimise().catch(ignore)}
        >
          <Icon id="i-min" size={14} />
        </button>
        <button type="button" className="caption-btn" aria-label={maxWord} title={maxWord} onClick={toggle}>
          <Icon id={maximised ? "i-restore" : "i-max"} size={14} />
        </button>
        <button
          type="button"
          className="caption-btn caption-close"
          aria-label="Close to the notification area"
          title={CLOSE_TIP}
          onClick={() => bridge.win.hideToTray().catch(ignore)}
        >
          <Icon id="i-close" size={14} />
        </button>
      </div>
    </header>
  );
}

/** A button the state adds to the caption, drawn like the window buttons. */
export function CaptionButton({
  label,
  icon,
  onClick,
}: {
  label: string;
  icon: Parameters<typeof Icon>[0]["id"];
  onClick: () => void;
}) {
  return (
    <button type="button" className="caption-btn" aria-label={label} title={label} onClick={onClick}>
      <Icon id={icon} size={14} />
    </button>
  );
}
