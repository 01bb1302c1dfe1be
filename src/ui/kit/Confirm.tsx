import { useState, type ReactNode } from "react";
import { sentenceOf } from "../../api/client";
import { Dialog } from "./Dialog";
import { Notes } from "./Notes";

export interface ConfirmProps {
  title: ReactNode;
  body: ReactNode;
  /** The confirm button's words, and its words while the operation runs. */
  confirmLabel: string;
  busyLabel: string;
  /** The words of the way out ("Keep it"). */
  cancelLabel?: string;
  /**
   * Runs on confirm. It resolves to a refusal sentence to show inside the dialog (which stays open
   * and usable), or to nothing when it went through; the caller then closes the dialog.
   */
  onConfirm: () => Promise<string | null | void>;
  onCancel: () => void;
  /** On (default) for what cannot be taken back; off draws the plain primary button. */
  danger?: boolean;
  /** The sentence for a failure that throws without one of its own. */
  fallback?: string;
}

/** The question before an action that cannot be taken back. Focus starts on the confirm button. */
export function Confirm({
  title,
  body,
  confirmLabel,
  busyLabel,
  cancelLabel = "Cancel",
  onConfirm,
  onCancel,
  danger = true,
  fallback = "That did not work. Try again in a moment.",
}: ConfirmProps) {
  const [busy, setBusy] = useState(false);
  const [refusal, setRefusal] = useState<string | null>(null);

  const confirm = async () => {
    if (busy) return;
    setBusy(true);
    setRefusal(null);
    let said: string | null = null;
    try {
      said = (await onConfirm()) || null;
    } catch (e) {
      said = sentenceOf(e, fallback);
    }
    // On success the caller closes the dialog; only a refusal brings it back to life.
    if (said) {
      setRefusal(said);
      setBusy(false);
    }
  };

  return (
    <Dialog
      title={title}
      role="alertdialog"
      busy={busy}
      onClose={onCancel}
      initialFocus=".confirm-go"
      foot={
        <>
          <button type="button" className="btn" disabled={busy} onClick={onCancel}>
            {cancelLabel}
          </button>
          <button
            type="button"
            className={`btn ${danger ? "btn-danger" : "btn-primary"} confirm-go`}
            disabled={busy}
            onClick={() => void confirm()}
          >
            {busy ? busyLabel : confirmLabel}
          </button>
        </>
      }
    >
      <p>{body}</p>
      <Notes err={refusal} />
    </Dialog>
  );
}
