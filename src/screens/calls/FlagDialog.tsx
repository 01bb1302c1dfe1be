import { useId, useState } from "react";
import type { MaybeMessage } from "../../api/calls";
import { useAction } from "../../ui/kit/action";
import { Dialog } from "../../ui/kit/Dialog";
import { Notes } from "../../ui/kit/Notes";
import { NOTE_MAX, noteCounter } from "./detail-rules";

const FLAG_FALLBACK = "That did not work.";

/**
 * Flags a call for review, changes its note or clears the flag. A refusal is told inside and the
 * dialog stays open, so the note is never lost; it opens with nothing said, whatever the call's
 * page said before.
 */
export function FlagDialog({
  flagged,
  initialNote,
  onFlag,
  onClear,
  onDone,
  onClose,
}: {
  flagged: boolean;
  initialNote: string;
  onFlag: (note: string) => Promise<MaybeMessage | null>;
  onClear: () => Promise<MaybeMessage | null>;
  /** It went through: the opener closes the dialog and tells the service's sentence. */
  onDone: (answer: MaybeMessage | null, cleared: boolean) => void;
  onClose: () => void;
}) {
  const [note, setNote] = useState(initialNote);
  const act = useAction();
  const busy = act.busy();
  const id = useId();

  const send = async (cleared: boolean) => {
    const outcome = await act.run(cleared ? onClear : () => onFlag(note.trim()), { fallback: FLAG_FALLBACK });
    if (outcome?.ok) onDone(outcome.answer, cleared);
  };

  return (
    <Dialog
      title={flagged ? "Flagged for review" : "Flag for review"}
      onClose={onClose}
      busy={busy}
      dirty={note !== initialNote}
      initialFocus="textarea"
      onSubmit={() => void send(false)}
      foot={
        <>
          <button type="button" className="btn" disabled={busy} onClick={onClose}>
            Cancel
          </button>
          {flagged && (
            <button type="button" className="btn btn-danger" disabled={busy} onClick={() => void send(true)}>
              Clear flag
            </button>
          )}
          <button type="submit" className="btn btn-primary" disabled={busy}>
            {flagged ? "Save" : "Flag"}
          </button>
        </>
      }
    >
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
      <Notes err={act.err} />
    </Dialog>
  );
}
