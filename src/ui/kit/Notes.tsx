import type { ReactNode } from "react";
import { Icon } from "../icons";

/**
 * The lines that tell what the last action or read did, in one look everywhere: the red note is an
 * alert (read out at once), the green one a polite status. Either may be absent.
 */
export function Notes({
  ok,
  err,
  className,
  action,
}: {
  ok?: string | null;
  err?: string | null;
  className?: string;
  /** A button at the end of the red note: what the person can do about it ("Try again"). */
  action?: ReactNode;
}) {
  if (!ok && !err) return null;
  const extra = className ? ` ${className}` : "";
  return (
    <>
      {err && (
        <p className={`note note-err${extra}`} role="alert">
          <Icon id="i-alert" size={14} />
          <span>{err}</span>
          {action}
        </p>
      )}
      {ok && (
        <p className={`note note-ok${extra}`} role="status">
          <Icon id="i-check-circle" size={14} />
          <span>{ok}</span>
        </p>
      )}
    </>
  );
}
