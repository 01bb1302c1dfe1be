import { useId, useRef, useState } from "react";
import { useModal } from "../../ui/modal";
import { NOTE_MAX, noteCounter } from "./detail-rules";

/**
 * Flags a call for review, changes its note or clears the flag. The dialog stays open on a
 * failure, so the note is never lost; the opener shows every outcome.
 */
export function FlagDialog({
  flagged,
  initialNote,
  busy,
  error,
  onFlag,
  onClear,
  onClose,
}: {
  flagged: boolean;
  initialNote: string;
  busy: boolean;
  error: string | null;
  onFlag: (note: string) => void;
  onClear: () => void;
  onClose: () => void;
}) {
  const [note, setNote] = useState(initialNote);
  const surface = useRef<HTMLDivElement>(null);
  const backdrop = useRef<HTMLDivElement>(null);
  const busyNow = useRef(busy);
  busyNow.current = busy;
  const id = useId();
  useModal({
    ref: surface,
    open: true,
    onClose: () => {
      if (!busyNow.current) onClose();
    },
    backdrop,
  });

  return (
    <div
      className="backdrop"
      ref={backdrop}
      onMouseDown={(e) => {
        if (e.target === e.currentTarget && !busy) onClose();
      }}
    >
      <div className="dialog" role="dialog" aria-modal="true" aria-labelledby={`${id}-title`} ref={surface}>
        <div className="dialog-head">
          <h2 className="dialog-title" id={`${id}-title`}>
            {flagged ? "Flagged for review" : "Flag for review"}
          </h2>
        </div>
        <form
          onSubmit={(e) => {
            e.preventDefault();
            if (!busy) onFlag(note);
          }}
        >
          <div className="dialog-body">
            <div className="field">
              <label className="field-label" htmlFor={`${id}-note`}>
                Note
              </label>
              <textarea
                id={`${id}-note`}
                className="textarea"
                maxLength={NOTE_MAX}
                value={note}
                disabled={busy}
                onChange={(e) => setNote(e.target.value.slice(0, NOTE_MAX))}
              />
              <span className="field-help flag-counter" aria-live="polite">
                {noteCounter(note)}
              </span>
            </div>
            {error && (
              <p className="note note-err" role="alert">
                {error}
              </p>
            )}
          </div>
          <div className="dialog-foot">
            <button type="button" className="btn" disabled={busy} onClick={onClose}>
              Cancel
            </button>
            {flagged && (
              <button type="button" className="btn btn-danger" disabled={busy} onClick={onClear}>
                Clear flag
              </button>
            )}
            <button type="submit" className="btn btn-primary" disabled={busy}>
              {flagged ? "Save" : "Flag"}
            </button>
          </div>
        </form>
      </div>
    </div>
  );
}
