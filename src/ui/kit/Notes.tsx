import { Icon } from "../icons";

/**
 * The lines that tell what the last action or read did, in one look everywhere: the red note is an
 * alert (read out at once), the green one a polite status. Either may be absent.
 */
export function Notes({
  ok,
  err,
  className,
}: {
  ok?: string | null;
  err?: string | null;
  className?: string;
}) {
  if (!ok && !err) return null;
  const extra = className ? ` ${className}` : "";
  return (
    <>
      {err && (
        <p className={`note note-err${extra}`} role="alert">
          <Icon id="i-alert" size={14} />
          <span>{err}</span>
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
