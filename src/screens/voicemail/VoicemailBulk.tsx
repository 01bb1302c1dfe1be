import { useEffect, useState } from "react";
import type { VoicemailRow } from "../../api/voicemail";
import { BulkBar } from "../../ui/list/parts";
import type { Selection } from "../../ui/list/selection";
import { deleteQuestion, selectedNoun } from "./rules";

/** The bar over ticked messages: mark them, or delete them after a question asked in the bar itself. */
export function VoicemailBulk({
  sel,
  ticked,
  busy,
  onMark,
  onDelete,
}: {
  sel: Selection<string>;
  ticked: VoicemailRow[];
  busy: boolean;
  onMark: (heard: boolean) => Promise<unknown>;
  onDelete: () => Promise<unknown>;
}) {
  const [confirming, setConfirming] = useState(false);
  // A question asked about a selection that has since gone away is not left waiting for the next one.
  useEffect(() => {
    if (sel.size === 0) setConfirming(false);
  }, [sel.size]);

  const deletable = ticked.filter((r) => r.can_delete).length;
  const after = () => {
    setConfirming(false);
    sel.clear();
  };

  return (
    <BulkBar sel={sel} noun={selectedNoun}>
      {confirming ? (
        <>
          <span className="vm-ask">{deleteQuestion(deletable, ticked.length - deletable)}</span>
          <button
            type="button"
            className="btn btn-danger btn-sm"
            disabled={busy}
            onClick={() => void onDelete().then(after)}
          >
            {busy ? "Deleting…" : "Delete for good"}
          </button>
          <button type="button" className="btn btn-sm" disabled={busy} onClick={() => setConfirming(false)}>
            Keep
          </button>
        </>
      ) : (
        <>
          <button
            type="button"
            className="btn btn-sm"
            disabled={busy}
            onClick={() => void onMark(true).then(after)}
          >
            Mark heard
          </button>
          <button
            type="button"
            className="btn btn-sm"
            disabled={busy}
            onClick={() => void onMark(false).then(after)}
          >
            Mark new
          </button>
          {deletable > 0 && (
            <button
              type="button"
              className="btn btn-danger btn-sm"
              disabled={busy}
              onClick={() => setConfirming(true)}
            >
              Delete
            </button>
          )}
        </>
      )}
    </BulkBar>
  );
}
