import { useId, useRef, type FormEvent, type ReactNode } from "react";
import { Icon } from "../icons";
import { useModal } from "../modal";

export interface DialogProps {
  title: ReactNode;
  /** A line under the title. */
  subtitle?: ReactNode;
  onClose: () => void;
  /** A request is running: nothing closes it but the request's end (its buttons are the caller's to disable). */
  busy?: boolean;
  /**
   * The fields differ from what the dialog opened with: a press on the backdrop does nothing, so a
   * stray click never throws typed work away. Cancel, Close and Escape still close it.
   */
  dirty?: boolean;
  /** `dialog` (centred, 440 px), `wide` (640 px), or `side` (a sheet along the right edge). */
  shape?: "dialog" | "wide" | "side";
  /** The side sheet's width in pixels; the whole window below 640 px. */
  width?: number;
  /** The element that takes focus first: a selector inside the dialog, or a ref. */
  initialFocus?: string | React.RefObject<HTMLElement | null>;
  /** The dialog's role: `alertdialog` for a question that must be answered. */
  role?: "dialog" | "alertdialog";
  /** When given, body and foot are one form and Enter submits it (never while busy). */
  onSubmit?: () => void;
  /** The buttons along the bottom. */
  foot?: ReactNode;
  /** A close button (×) in the head with these words, for a dialog whose foot has no Cancel at times. */
  closeLabel?: string;
  className?: string;
  children?: ReactNode;
}

/**
 * Every dialog and sheet of the application: focus moves in and back, Tab stays inside, Escape
 * closes, and a press on the dimmed backdrop closes only when that loses nothing and interrupts
 * nothing.
 */
export function Dialog({
  title,
  subtitle,
  onClose,
  busy = false,
  dirty = false,
  shape = "dialog",
  width,
  initialFocus,
  role = "dialog",
  onSubmit,
  foot,
  closeLabel,
  className,
  children,
}: DialogProps) {
  const surface = useRef<HTMLDivElement>(null);
  const backdrop = useRef<HTMLDivElement>(null);
  const id = useId();
  const now = useRef({ busy, onClose });
  now.current = { busy, onClose };

  useModal({
    ref: surface,
    open: true,
    onClose: () => {
      if (!now.current.busy) now.current.onClose();
    },
    backdrop,
    initialFocus,
  });

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!busy) onSubmit?.();
  };

  const inner = (
    <>
      <div className="dialog-body">{children}</div>
      {foot && <div className="dialog-foot">{foot}</div>}
    </>
  );

  const shapeClass = shape === "wide" ? " dialog-wide" : shape === "side" ? " dialog-side" : "";
  return (
    <div
      className={shape === "side" ? "backdrop backdrop-side" : "backdrop"}
      ref={backdrop}
      onMouseDown={(e) => {
        if (e.target !== e.currentTarget) return;
        // Keep focus where it is: the press is not a move into the page behind.
        e.preventDefault();
        if (!busy && !dirty) onClose();
      }}
    >
      <div
        className={`dialog${shapeClass}${className ? ` ${className}` : ""}`}
        role={role}
        aria-modal="true"
        aria-labelledby={`${id}-title`}
        aria-describedby={subtitle ? `${id}-sub` : undefined}
        aria-busy={busy || undefined}
        style={width ? ({ "--dialog-width": `${width}px` } as React.CSSProperties) : undefined}
        ref={surface}
      >
        <div className="dialog-head">
          <div className="dialog-titles">
            <h2 className="dialog-title" id={`${id}-title`}>
              {title}
            </h2>
            {subtitle && (
              <p className="dialog-sub" id={`${id}-sub`}>
                {subtitle}
              </p>
            )}
          </div>
          {closeLabel && (
            <button
              type="button"
              className="btn btn-quiet btn-icon btn-sm"
              aria-label={closeLabel}
              title={closeLabel}
              disabled={busy}
              onClick={onClose}
            >
              <Icon id="i-close" size={16} />
            </button>
          )}
        </div>
        {onSubmit ? (
          <form className="dialog-form" onSubmit={submit} noValidate>
            {inner}
          </form>
        ) : (
          inner
        )}
      </div>
    </div>
  );
}
