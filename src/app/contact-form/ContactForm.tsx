import { useCallback, useEffect, useId, useRef, useState, type FormEvent, type ReactNode } from "react";
import { isDeskError, sentenceOf } from "../../api/client";
import { deleteContact, getContact, saveContact } from "../../api/contacts";
import { useModal } from "../../ui/modal";
import { useSession } from "../session";
import { Icon } from "../../ui/icons";
import {
  addTag,
  blankDraft,
  canSave,
  displayNameOf,
  draftFromRecord,
  fallbackDraft,
  fallbackSentence,
  labelChoices,
  mergeTyped,
  saveBody,
  sharingChoosable,
  type ContactDraft,
  type ContactRowBrief,
} from "./rules";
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

const NOT_EDITABLE = "Only an administrator, or whoever added it, can change this contact.";
const SAVE_FAILED = "That could not be saved.";
const DELETE_FAILED = "That could not be deleted.";

type Busy = "saving" | "deleting" | null;

/**
 * The one dialog in which a contact is added or changed, wherever that happens. An edit reads the
 * whole contact first, because a list row carries only a name, one number and a note, and saving
 * from that would blank everything else.
 */
export function ContactForm({
  compact,
  contact,
  initialNumber,
  onDone,
  onDeleted,
  onCancel,
}: ContactFormProps) {
  const { client, tenantId, can } = useSession();
  const isNew = !contact;
  const id = contact?.id ?? null;

  const [loading, setLoading] = useState(!isNew);
  /** Whether the whole record is in hand: an edit may be saved only then. */
  const [recordRead, setRecordRead] = useState(isNew);
  const [draft, setDraft] = useState<ContactDraft>(() => blankDraft(initialNumber));
  // What a fallback form showed before anybody typed, so a late read can keep what was typed.
  const [fallbackShown, setFallbackShown] = useState<ContactDraft | null>(null);
  const [recordCanShare, setRecordCanShare] = useState(false);
  const [editable, setEditable] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusyState] = useState<Busy>(null);
  const [asking, setAsking] = useState(false);
  const [tagText, setTagText] = useState("");

  const surface = useRef<HTMLDivElement>(null);
  const backdrop = useRef<HTMLDivElement>(null);
  const titleId = useId();
  // Read by the closing action, which the modal takes once when it opens.
  const busyNow = useRef<Busy>(null);
  const setBusy = (next: Busy) => {
    busyNow.current = next;
    setBusyState(next);
  };
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const cancel = useCallback(() => {
    if (busyNow.current) return;
    onCancel();
  }, [onCancel]);
  useModal({ ref: surface, open: true, onClose: cancel, backdrop });

  const draftNow = useRef(draft);
  const shownNow = useRef(fallbackShown);
  useEffect(() => {
    draftNow.current = draft;
    shownNow.current = fallbackShown;
  });

  const read = useCallback(async () => {
    if (!contact || !tenantId) return;
    setLoading(true);
    try {
      const record = await getContact(client, tenantId, contact.id);
      if (!alive.current) return;
      const loaded = draftFromRecord(record);
      const shown = shownNow.current;
      setDraft(shown ? mergeTyped(loaded.draft, shown, draftNow.current) : loaded.draft);
      setFallbackShown(null);
      setRecordCanShare(loaded.canShare);
      setEditable(loaded.editable);
      setRecordRead(true);
      setError(null);
    } catch (err) {
      if (!alive.current) return;
      if (!shownNow.current) {
        const fallback = fallbackDraft(contact);
        setDraft(fallback);
        setFallbackShown(fallback);
      }
      setError(fallbackSentence(isDeskError(err) ? err.message : null));
    } finally {
      if (alive.current) setLoading(false);
    }
    // The contact is fixed for the life of the dialog; the opener gives a new one a new dialog.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [client, tenantId]);

  useEffect(() => {
    if (!isNew) void read();
  }, [isNew, read]);

  const mayShare = sharingChoosable(isNew, recordCanShare, can);
  const locked = !editable || busy !== null;
  const savable = !loading && busy === null && editable && recordRead && canSave(draft);

  const change = <K extends keyof ContactDraft>(key: K, value: ContactDraft[K]) =>
    setDraft((d) => ({ ...d, [key]: value }));
  const changeNumber = (i: number, part: "label" | "value", value: string) =>
    setDraft((d) => ({ ...d, numbers: d.numbers.map((n, j) => (j === i ? { ...n, [part]: value } : n)) }));
  const takeTag = () => {
    if (!tagText.trim()) return;
    setDraft((d) => ({ ...d, tags: addTag(d.tags, tagText) }));
    setTagText("");
  };

  const save = async (e: FormEvent) => {
    e.preventDefault();
    if (!savable || !tenantId) return;
    setBusy("saving");
    setError(null);
    try {
      const answer = await saveContact(client, tenantId, saveBody(draft, id, mayShare));
      if (!alive.current) return;
      setBusy(null);
      onDone(answer?.message ?? "");
    } catch (err) {
      if (!alive.current) return;
      setBusy(null);
      setError(sentenceOf(err, SAVE_FAILED));
    }
  };

  const remove = async () => {
    if (!id || !tenantId) return;
    setBusy("deleting");
    setError(null);
    try {
      const answer = await deleteContact(client, tenantId, id);
      if (!alive.current) return;
      setBusy(null);
      (onDeleted ?? onDone)(answer?.message ?? "");
    } catch (err) {
      if (!alive.current) return;
      setBusy(null);
      setAsking(false);
      setError(sentenceOf(err, DELETE_FAILED));
    }
  };

  const title = isNew ? "Add a contact" : "Edit contact";
  const business = draft.kind === "business";
  const shownName = contact?.name?.trim() || displayNameOf(draft);
  const offerDelete = !isNew && recordRead && editable && !loading;

  return (
    <div className="backdrop" ref={backdrop} onMouseDown={(e) => e.target === e.currentTarget && cancel()}>
      <div
        className={compact ? "dialog cf-dialog compact" : "dialog cf-dialog"}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        ref={surface}
      >
        <header className="dialog-head">
          <h2 id={titleId} className="dialog-title">
            {title}
          </h2>
          <button
            type="button"
            className="btn btn-quiet btn-icon btn-sm"
            aria-label="Close"
            title="Close"
            onClick={cancel}
            disabled={busy !== null}
          >
            <Icon id="i-close" size={16} />
          </button>
        </header>

        <form className="cf-body" onSubmit={save} noValidate>
          {error && (
            <div className="note note-err cf-error" role="alert">
              <Icon id="i-alert" size={14} />
              <span>{error}</span>
              {!isNew && !recordRead && !loading && (
                <button type="button" className="btn btn-sm" onClick={() => void read()}>
                  <Icon id="i-refresh" size={14} />
                  Try again
                </button>
              )}
            </div>
          )}
          {loading && !fallbackShown ? (
            <p className="cf-loading" role="status">
              Loading the contact…
            </p>
          ) : (
            <Fields
              draft={draft}
              compact={compact}
              locked={locked}
              business={business}
              mayShare={mayShare}
              tagText={tagText}
              setTagText={setTagText}
              takeTag={takeTag}
              change={change}
              changeNumber={changeNumber}
              notEditable={!editable}
            />
          )}

          <footer className="dialog-foot cf-foot">
            {asking ? (
              <div className="cf-ask" role="group" aria-label="Delete this contact">
                <p>
                  Delete {shownName}? They leave your contacts and keep their name on every call and message
                  already recorded.
                </p>
                <button
                  type="button"
                  className="btn btn-danger"
                  onClick={() => void remove()}
                  disabled={busy !== null}
                >
                  {busy === "deleting" ? "Deleting…" : "Delete contact"}
                </button>
                <button
                  type="button"
                  className="btn"
                  onClick={() => setAsking(false)}
                  disabled={busy !== null}
                >
                  Keep it
                </button>
              </div>
            ) : (
              <>
                {offerDelete && (
                  <button
                    type="button"
                    className="btn btn-quiet cf-delete"
                    onClick={() => setAsking(true)}
                    disabled={busy !== null}
                  >
                    <Icon id="i-trash" size={14} />
                    Delete contact
                  </button>
                )}
                <span className="cf-spacer" />
                <button type="button" className="btn" onClick={cancel} disabled={busy !== null}>
                  Cancel
                </button>
                <button type="submit" className="btn btn-primary" disabled={!savable}>
                  {busy === "saving" ? "Saving…" : "Save contact"}
                </button>
              </>
            )}
          </footer>
        </form>
      </div>
    </div>
  );
}

interface FieldsProps {
  draft: ContactDraft;
  compact: boolean;
  locked: boolean;
  business: boolean;
  mayShare: boolean;
  notEditable: boolean;
  tagText: string;
  setTagText: (text: string) => void;
  takeTag: () => void;
  change: <K extends keyof ContactDraft>(key: K, value: ContactDraft[K]) => void;
  changeNumber: (i: number, part: "label" | "value", value: string) => void;
}

function Fields(p: FieldsProps) {
  const { draft, locked } = p;
  const uid = useId();
  const idOf = (name: string) => `${uid}-${name}`;
  const text = (
    key: "firstName" | "lastName" | "businessName" | "company" | "jobTitle" | "email" | "fax" | "address",
    label: string,
    opts: { optional?: boolean; placeholder?: string; type?: string; wide?: boolean } = {},
  ) => (
    <Field id={idOf(key)} label={label} optional={opts.optional} wide={opts.wide}>
      <input
        id={idOf(key)}
        className="input"
        type={opts.type ?? "text"}
        value={draft[key]}
        placeholder={opts.placeholder}
        disabled={locked}
        onChange={(e) => p.change(key, e.target.value)}
      />
    </Field>
  );

  return (
    <div className={p.compact ? "cf-fields one" : "cf-fields"}>
      {p.notEditable && <p className="cf-locked cf-wide">{NOT_EDITABLE}</p>}

      <div className="segmented cf-wide" role="radiogroup" aria-label="Kind of contact">
        {(
          [
            ["person", "A person"],
            ["business", "A business"],
          ] as const
        ).map(([kind, label]) => (
          <button
            key={kind}
            type="button"
            role="radio"
            aria-checked={draft.kind === kind}
            className={draft.kind === kind ? "seg on" : "seg"}
            disabled={locked}
            onClick={() => p.change("kind", kind)}
          >
            {label}
          </button>
        ))}
      </div>

      {p.business ? (
        text("businessName", "Business name", { wide: true })
      ) : (
        <>
          {text("firstName", "First name")}
          {text("lastName", "Last name")}
        </>
      )}
      {text("company", "Company", {
        optional: true,
        placeholder: p.business ? "Vendor, insurer, lab…" : "Where they work",
      })}
      {text("jobTitle", "Job title", { optional: true })}

      <fieldset className="cf-numbers cf-wide">
        <legend className="field-label">Phone numbers</legend>
        {draft.numbers.map((n, i) => (
          <div className="cf-number" key={i}>
            {i === 0 ? (
              <span className="cf-preferred">
                <span className="pill pill-accent">Preferred</span>
                <span className="field-help">Calls and messages go here unless you pick another</span>
              </span>
            ) : (
              <select
                className="input"
                aria-label={`Label of number ${i + 1}`}
                value={n.label}
                disabled={locked}
                onChange={(e) => p.changeNumber(i, "label", e.target.value)}
              >
                {labelChoices(n.label).map((l) => (
                  <option key={l} value={l}>
                    {l}
                  </option>
                ))}
              </select>
            )}
            <input
              className="input"
              type="tel"
              aria-label={i === 0 ? "Preferred number" : `Number ${i + 1}`}
              placeholder="(239) 555-0142"
              value={n.value}
              disabled={locked}
              onChange={(e) => p.changeNumber(i, "value", e.target.value)}
            />
            {i > 0 && (
              <button
                type="button"
                className="btn btn-quiet btn-sm"
                disabled={locked}
                onClick={() =>
                  p.change(
                    "numbers",
                    draft.numbers.filter((_, j) => j !== i),
                  )
                }
              >
                Remove
              </button>
            )}
          </div>
        ))}
        <button
          type="button"
          className="btn btn-quiet btn-sm"
          disabled={locked}
          onClick={() => p.change("numbers", [...draft.numbers, { label: "Other", value: "" }])}
        >
          <Icon id="i-plus" size={14} />
          Add number
        </button>
      </fieldset>

      {text("email", "Email", { optional: true, type: "email" })}
      {text("fax", "Fax", { optional: true, type: "tel" })}
      {text("address", "Address", { optional: true, wide: true })}

      <Field id={idOf("note")} label="Note" optional wide>
        <textarea
          id={idOf("note")}
          className="textarea"
          rows={3}
          value={draft.note}
          placeholder="Anything the next person answering the phone should know"
          disabled={locked}
          onChange={(e) => p.change("note", e.target.value)}
        />
      </Field>

      <Field id={idOf("tag")} label="Tags" optional wide>
        <div className="cf-tags">
          {draft.tags.map((t) => (
            <span className="pill cf-tag" key={t}>
              {t}
              <button
                type="button"
                aria-label={`Remove the tag ${t}`}
                disabled={locked}
                onClick={() =>
                  p.change(
                    "tags",
                    draft.tags.filter((x) => x !== t),
                  )
                }
              >
                <Icon id="i-close" size={12} />
              </button>
            </span>
          ))}
          <input
            id={idOf("tag")}
            className="input"
            value={p.tagText}
            placeholder="New tag, then press Enter"
            disabled={locked}
            onChange={(e) => p.setTagText(e.target.value)}
            onKeyDown={(e) => {
              // Enter adds the tag; it must never submit the form from here.
              if (e.key === "Enter") {
                e.preventDefault();
                p.takeTag();
              }
            }}
            onBlur={p.takeTag}
          />
        </div>
      </Field>

      {p.mayShare && (
        <div className="cf-share cf-wide">
          <button
            type="button"
            role="switch"
            className="switch"
            aria-checked={draft.shared}
            aria-labelledby={idOf("share")}
            aria-describedby={idOf("share-help")}
            disabled={locked}
            onClick={() => p.change("shared", !draft.shared)}
          >
            <span className="switch-knob" />
          </button>
          <span>
            <span className="cf-share-title" id={idOf("share")}>
              Share with the company
            </span>
            <span className="field-help" id={idOf("share-help")}>
              {draft.shared ? "Everyone on your team sees this contact." : "Only you see this contact."}
            </span>
          </span>
        </div>
      )}
    </div>
  );
}

function Field({
  id,
  label,
  optional,
  wide,
  children,
}: {
  id: string;
  label: string;
  optional?: boolean;
  wide?: boolean;
  children: ReactNode;
}) {
  return (
    <div className={wide ? "field cf-wide" : "field"}>
      <label htmlFor={id} className="field-label">
        {label}
        {optional && <span className="cf-optional"> optional</span>}
      </label>
      {children}
    </div>
  );
}
