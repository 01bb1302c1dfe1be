import { useId, type ReactNode } from "react";
import { Icon } from "../../ui/icons";
import { ContactNumbers } from "./ContactNumbers";
import type { ContactDraft } from "./rules";

const NOT_EDITABLE = "Only an administrator, or whoever added it, can change this contact.";

type TextKey =
  "firstName" | "lastName" | "businessName" | "company" | "jobTitle" | "email" | "fax" | "address";

export interface ContactFieldsProps {
  draft: ContactDraft;
  compact: boolean;
  locked: boolean;
  mayShare: boolean;
  notEditable: boolean;
  tagText: string;
  setTagText: (text: string) => void;
  takeTag: () => void;
  change: <K extends keyof ContactDraft>(key: K, value: ContactDraft[K]) => void;
  changeNumber: (i: number, part: "label" | "value", value: string) => void;
}

/** Every field of a contact, in two columns (one at the compact tier). */
export function ContactFields(p: ContactFieldsProps) {
  const { draft, locked, change } = p;
  const business = draft.kind === "business";
  const uid = useId();
  const idOf = (name: string) => `${uid}-${name}`;
  const text = (
    key: TextKey,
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
        onChange={(e) => change(key, e.target.value)}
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
            onClick={() => change("kind", kind)}
          >
            {label}
          </button>
        ))}
      </div>

      {business ? (
        text("businessName", "Business name", { wide: true })
      ) : (
        <>
          {text("firstName", "First name")}
          {text("lastName", "Last name")}
        </>
      )}
      {text("company", "Company", {
        optional: true,
        placeholder: business ? "Vendor, insurer, lab…" : "Where they work",
      })}
      {text("jobTitle", "Job title", { optional: true })}

      <ContactNumbers
        numbers={draft.numbers}
        locked={locked}
        onChange={p.changeNumber}
        onNumbers={(numbers) => change("numbers", numbers)}
      />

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
          onChange={(e) => change("note", e.target.value)}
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
                  change(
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
            onClick={() => change("shared", !draft.shared)}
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
