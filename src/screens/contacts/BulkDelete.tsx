import { useEffect, useState } from "react";
import { sentenceOf } from "../../api/client";
import { deleteContact, type ContactRow } from "../../api/contacts";
import { useSession } from "../../app/session";
import { Icon } from "../../ui/icons";
import { BulkBar } from "../../ui/list/parts";
import { eachRow } from "../../ui/list/rules";
import type { Selection } from "../../ui/list/selection";
import { bulkDeleteOutcome, refusalLine, selectedNoun } from "./rules";

const DELETE_FALLBACK = "That could not be deleted.";

export interface BulkDeleted {
  /** The contacts that are gone. */
  deleted: string[];
  ok: string | null;
  err: string | null;
}

/** The bar over ticked contacts: "Delete", then "Delete {n}" or "Keep them". */
export function BulkDelete({
  sel,
  rows,
  onStart,
  onDone,
}: {
  sel: Selection<string>;
  /** The loaded rows, for the names a refusal is told under. */
  rows: readonly ContactRow[];
  onStart: () => void;
  onDone: (result: BulkDeleted) => void;
}) {
  const { client, tenantId } = useSession();
  const [asking, setAsking] = useState(false);
  const [busy, setBusy] = useState(false);

  // A question about a selection that has since gone is not left waiting for the next one.
  useEffect(() => {
    if (sel.size === 0 && !busy) setAsking(false);
  }, [sel.size, busy]);

  const run = async () => {
    if (!tenantId || busy) return;
    const keys = [...sel.keys];
    const names = new Map(rows.map((r) => [r.id, r.name]));
    const refusals: string[] = [];
    onStart();
    setBusy(true);
    // One after another: the service sees one change at a time, and each refusal is told by name.
    const result = await eachRow(keys, async (id) => {
      try {
        return await deleteContact(client, tenantId, id);
      } catch (e) {
        refusals.push(refusalLine(names.get(id), sentenceOf(e, DELETE_FALLBACK)));
        throw e;
      }
    });
    setBusy(false);
    setAsking(false);
    sel.clear();
    onDone({ deleted: result.okKeys, ...bulkDeleteOutcome(keys.length, result.ok, refusals) });
  };

  return (
    <BulkBar
      sel={sel}
      noun={selectedNoun}
      actions={
        asking ? (
          <>
            <button
              type="button"
              className="btn btn-danger btn-sm"
              disabled={busy}
              onClick={() => void run()}
            >
              {busy ? "Deleting…" : `Delete ${sel.size}`}
            </button>
            <button type="button" className="btn btn-sm" disabled={busy} onClick={() => setAsking(false)}>
              Keep them
            </button>
          </>
        ) : (
          <button type="button" className="btn btn-danger btn-sm" onClick={() => setAsking(true)}>
            <Icon id="i-trash" size={14} />
            Delete
          </button>
        )
      }
    />
  );
}
