import { useEffect, useState } from "react";
import {
  deleteContact,
  getContact,
  getContactActivity,
  setContactPrivate,
  type ContactRow,
} from "../../api/contacts";
import { openDial, openFor } from "../../app/frame";
import { useSession } from "../../app/session";
import { Avatar } from "../../ui/avatar";
import { DetailHero, DetailPane } from "../../ui/detail-pane";
import { phone } from "../../ui/format";
import { Icon } from "../../ui/icons";
import { Confirm } from "../../ui/kit/Confirm";
import { Notes } from "../../ui/kit/Notes";
import { useAction } from "../../ui/kit/action";
import { useLoad } from "../../ui/kit/load";
import { modalOpen } from "../../ui/modal";
import { CardFacts, CardNumbers, RecentActivity } from "./CardSections";
import { archiveQuestion, detailOf, visibilityLabel } from "./rules";

const MOVE_FALLBACK = "That could not be changed.";
const ARCHIVE_FALLBACK = "That contact could not be archived.";

export interface CardProps {
  row: ContactRow;
  mode: "pane" | "page";
  /** The list's `can_edit`: archive and who sees it. */
  canEdit: boolean;
  /** The list's `can_add` (else `can_edit`): the form's "Edit". */
  canAdd: boolean;
  /** Raised after a save or a move: the record and activity are read again. */
  version: number;
  onClose: () => void;
  onEdit: (row: ContactRow) => void;
  /** An action starts here: the area's status and error lines are cleared. */
  onStart: () => void;
  /** Who sees it changed: the service's sentence for the area's status line. */
  onMoved: (sentence: string) => void;
  onArchived: (sentence: string) => void;
}

/**
 * One contact: what the list row knows at once, then the whole record and its recent activity
 * when they arrive. Both reads fail quietly: the row's card stays and activity is left out.
 */
export function ContactCard({
  row,
  mode,
  canEdit,
  canAdd,
  version,
  onClose,
  onEdit,
  onStart,
  onMoved,
  onArchived,
}: CardProps) {
  const { client, tenantId, can } = useSession();
  const tenant = tenantId ?? "";
  const quietly = { fallback: "", allowed: Boolean(tenantId) };
  const record = useLoad(
    (signal) => getContact(client, tenant, row.id, { signal }),
    [row.id, version],
    quietly,
  );
  const activity = useLoad(
    (signal) => getContactActivity(client, tenant, row.id, { signal }),
    [row.id, version],
    quietly,
  );
  const move = useAction();
  const [archiving, setArchiving] = useState(false);

  // Escape closes the contact, unless a dialog above it takes the key first.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape" || e.defaultPrevented || modalOpen()) return;
      onClose();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [onClose]);

  const rec = record.data && record.data.id === row.id ? record.data : null;
  const detail = detailOf(row, rec);
  const preferred = detail.numbers[0]?.value ?? null;
  const mayCall = can("calls.originate");
  const ring = (number: string) => {
    onStart();
    openDial({ dial: number, display: phone(number) });
  };

  const changeWhoSees = async () => {
    if (!rec) return;
    onStart();
    const done = await move.run(() => setContactPrivate(client, tenant, rec.id, !rec.privateToMe), {
      fallback: MOVE_FALLBACK,
      key: "move",
    });
    if (!done?.ok) return;
    // The sentence belongs to the area's status line, not to the card.
    move.clear();
    onMoved(done.answer?.message ?? "");
  };

  return (
    <DetailPane mode={mode} title="Contact" backLabel="Back to contacts" closeLabel="Close" onClose={onClose}>
      <DetailHero art={<Avatar name={detail.name} size="lg" />}>
        <p className="detail-title">{detail.name}</p>
        {detail.subline && <p className="detail-sub">{detail.subline}</p>}
      </DetailHero>

      <div className="detail-actions">
        {mayCall && preferred && (
          <button type="button" className="btn btn-primary btn-sm" onClick={() => ring(preferred)}>
            <Icon id="i-phone" size={14} />
            Call
          </button>
        )}
        {can("messages.view") && row.e164 && (
          <button
            type="button"
            className="btn btn-sm"
            onClick={() => {
              onStart();
              openFor({ area: "messages", mode: "messages", number: row.e164! }, "messages");
            }}
          >
            <Icon id="i-message" size={14} />
            Text
          </button>
        )}
        {can("faxes.send") && detail.fax && (
          <button
            type="button"
            className="btn btn-sm"
            onClick={() => {
              onStart();
              openFor({ area: "faxes", sendTo: detail.fax! }, "faxes");
            }}
          >
            <Icon id="i-fax" size={14} />
            Fax
          </button>
        )}
        {canAdd && (
          <button
            type="button"
            className="btn btn-sm"
            onClick={() => {
              onStart();
              onEdit(row);
            }}
          >
            <Icon id="i-edit" size={14} />
            Edit
          </button>
        )}
        {canEdit && (
          <button
            type="button"
            className="btn btn-quiet btn-sm"
            onClick={() => {
              onStart();
              setArchiving(true);
            }}
          >
            <Icon id="i-trash" size={14} />
            Archive contact
          </button>
        )}
      </div>

      <CardNumbers numbers={detail.numbers} onRing={mayCall ? ring : null} />
      <CardFacts detail={detail} />
      <RecentActivity items={activity.data?.activity ?? null} />

      {canEdit && rec && (
        <section className="detail-section ct-visibility" aria-label="Who sees it">
          <Notes err={move.err} />
          <button
            type="button"
            className="btn btn-sm"
            disabled={move.busy("move")}
            onClick={() => void changeWhoSees()}
          >
            <Icon id={rec.privateToMe ? "i-people" : "i-lock"} size={14} />
            {visibilityLabel(rec.privateToMe)}
          </button>
        </section>
      )}

      {archiving && (
        <Confirm
          title="Archive contact"
          body={archiveQuestion(detail.name)}
          confirmLabel="Archive contact"
          busyLabel="Archiving…"
          cancelLabel="Keep it"
          fallback={ARCHIVE_FALLBACK}
          onCancel={() => setArchiving(false)}
          onConfirm={async () => {
            const answer = await deleteContact(client, tenant, row.id);
            setArchiving(false);
            onArchived(answer?.message ?? "");
          }}
        />
      )}
    </DetailPane>
  );
}
