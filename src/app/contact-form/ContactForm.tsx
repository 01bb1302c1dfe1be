import { Icon } from "../../ui/icons";
import { Dialog } from "../../ui/kit/Dialog";
import { Notes } from "../../ui/kit/Notes";
import { ContactFields } from "./ContactFields";
import { displayNameOf, type ContactRowBrief } from "./rules";
import { useContactForm } from "./useContactForm";
import "./contact-form.css";

export interface ContactFormProps {
  /** Whether the window is at the compact tier (under 640 px). */
  compact: boolean;
  /** The contact to change, as its list row knows it; none for a new contact. */
  contact?: ContactRowBrief | null;
  /** For a new contact: the number to start with. */
  initialNumber?: string | null;
  /** Saved: the service's sentence, for the opener's own status line. */
  onDone: (sentence: string) => void;
  /** Deleted; without it a delete counts as done. */
  onDeleted?: (sentence: string) => void;
  onCancel: () => void;
}

/** The one dialog in which a contact is added or changed, wherever that happens. */
export function ContactForm({ compact, contact, onCancel, ...wants }: ContactFormProps) {
  const f = useContactForm({ contact, ...wants });
  const shownName = contact?.name?.trim() || displayNameOf(f.draft);

  const foot = f.asking ? (
    <div className="cf-ask" role="group" aria-label="Delete this contact">
      <p>
        Delete {shownName}? They leave your contacts and keep their name on every call and message already
        recorded.
      </p>
      <button type="button" className="btn btn-danger" onClick={() => void f.remove()} disabled={f.busy}>
        {f.deleting ? "Deleting…" : "Delete contact"}
      </button>
      <button type="button" className="btn" onClick={() => f.setAsking(false)} disabled={f.busy}>
        Keep it
      </button>
    </div>
  ) : (
    <>
      {f.offerDelete && (
        <button
          type="button"
          className="btn btn-quiet cf-delete"
          onClick={() => f.setAsking(true)}
          disabled={f.busy}
        >
          <Icon id="i-trash" size={14} />
          Delete contact
        </button>
      )}
      <span className="cf-spacer" />
      <button type="button" className="btn" onClick={onCancel} disabled={f.busy}>
        Cancel
      </button>
      <button type="submit" className="btn btn-primary" disabled={!f.savable}>
        {f.saving ? "Saving…" : "Save contact"}
      </button>
    </>
  );

  return (
    <Dialog
      title={f.isNew ? "Add a contact" : "Edit contact"}
      className={compact ? "cf-dialog compact" : "cf-dialog"}
      closeLabel="Close"
      onClose={onCancel}
      busy={f.busy}
      dirty={f.dirty}
      onSubmit={() => void f.save()}
      foot={foot}
    >
      <Notes
        err={f.error}
        className="cf-error"
        action={
          f.retry && (
            <button type="button" className="btn btn-sm" onClick={f.retry}>
              <Icon id="i-refresh" size={14} />
              Try again
            </button>
          )
        }
      />
      {f.loading && !f.fallback ? (
        <p className="cf-loading" role="status">
          Loading the contact…
        </p>
      ) : (
        <ContactFields
          draft={f.draft}
          compact={compact}
          locked={f.locked}
          mayShare={f.mayShare}
          notEditable={!f.editable}
          tagText={f.tagText}
          setTagText={f.setTagText}
          takeTag={f.takeTag}
          change={f.change}
          changeNumber={f.changeNumber}
        />
      )}
    </Dialog>
  );
}
