import type { ReactNode } from "react";
import { Icon, type IconId } from "./icons";

/**
 * The four states every surface shares. Loading is shaped like the answer, never a bare spinner;
 * empty says why and what next; an error is one sentence and one action; a missing permission keeps
 * the frame and replaces only the content.
 */

export function Skeleton({ rows = 5, label = "Loading" }: { rows?: number; label?: string }) {
  return (
    <div className="skeleton" role="status" aria-busy="true" aria-live="polite">
      <span className="sr-only">{label}</span>
      {Array.from({ length: rows }, (_, i) => (
        <div className="sk-row" key={i} aria-hidden="true">
          <span className="sk-circle" />
          <span className="sk-lines">
            <span className={`sk-line sk-w${i % 4}`} />
            <span className={`sk-line sk-w${(i + 2) % 4}`} />
          </span>
        </div>
      ))}
    </div>
  );
}

export function Empty({
  icon = "i-inbox",
  title,
  body,
  action,
}: {
  icon?: IconId;
  title: ReactNode;
  body?: ReactNode;
  action?: ReactNode;
}) {
  return (
    <div className="state state-empty">
      <span className="state-glyph">
        <Icon id={icon} size={20} />
      </span>
      <p className="state-title">{title}</p>
      {body && <p className="state-body">{body}</p>}
      {action && <div className="state-action">{action}</div>}
    </div>
  );
}

export function ErrorNote({ message, retry }: { message?: ReactNode; retry?: () => void }) {
  return (
    <div className="state state-error" role="alert">
      <span className="state-glyph">
        <Icon id="i-alert" size={20} />
      </span>
      <p className="state-title">That did not load</p>
      {message && <p className="state-body">{message}</p>}
      {retry && (
        <div className="state-action">
          <button type="button" className="btn btn-sm" onClick={retry}>
            <Icon id="i-refresh" size={14} />
            Try again
          </button>
        </div>
      )}
    </div>
  );
}

export function NoPermission({ what }: { what: string }) {
  return (
    <div className="state state-locked">
      <span className="state-glyph">
        <Icon id="i-lock" size={20} />
      </span>
      <p className="state-title">You cannot see {what} on this account</p>
      <p className="state-body">An owner here can grant it.</p>
    </div>
  );
}
