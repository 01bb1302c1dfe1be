import { useState, type DragEvent } from "react";
import { getImportTags } from "../../api/contacts";
import { useSession } from "../../app/session";
import { Icon } from "../../ui/icons";
import { Dialog } from "../../ui/kit/Dialog";
import { useLoad } from "../../ui/kit/load";
import { Notes } from "../../ui/kit/Notes";
import { ColumnMatch, ImportChoices, ImportFigures } from "./ImportAnalysed";
import { RejectsTable, SkipsTable } from "./ImportTables";
import { importButtonLabel, importDoneSentence, importDoneTitle, importFigures, rowsSummary } from "./rules";
import { useImport, type ImportFlow } from "./useImport";

const TITLE = "Import contacts from a CSV";

/**
 * Import from a CSV in two passes: the service says what each column is and what would happen, and
 * nothing is written until "Import {n} contacts". A file can be chosen or dropped on the dialog.
 */
export function ImportDialog({
  compact,
  onClose,
  onImported,
}: {
  compact: boolean;
  onClose: () => void;
  /** The import ran: the list is read again. */
  onImported: () => void;
}) {
  const { client, tenantId } = useSession();
  const flow = useImport(onImported);
  // A failure only means no tags are offered.
  const known = useLoad((signal) => getImportTags(client, tenantId ?? "", { signal }), [client, tenantId], {
    fallback: "",
    allowed: Boolean(tenantId),
  });
  const [over, setOver] = useState(false);

  const holdsFiles = (e: DragEvent) => Array.from(e.dataTransfer?.types ?? []).includes("Files");
  const droppable = flow.step !== "done" && flow.busy !== "reading" && flow.busy !== "importing";
  const dropHandlers = {
    onDragOver: (e: DragEvent) => {
      if (!droppable || !holdsFiles(e)) return;
      e.preventDefault();
      e.dataTransfer.dropEffect = "copy";
      setOver(true);
    },
    onDragLeave: (e: DragEvent) => {
      if (e.currentTarget === e.target) setOver(false);
    },
    onDrop: (e: DragEvent) => {
      setOver(false);
      if (!droppable || !holdsFiles(e)) return;
      e.preventDefault();
      const file = e.dataTransfer.files[0];
      if (file) flow.choose(file);
    },
  };

  const busy = flow.busy === "reading" || flow.busy === "importing";
  const title = flow.step === "done" && flow.result ? importDoneTitle(flow.result.created) : TITLE;

  return (
    <Dialog
      title={title}
      shape="wide"
      width={760}
      className={compact ? "ct-import compact" : "ct-import"}
      busy={busy}
      closeLabel="Close"
      onClose={onClose}
      foot={<ImportFoot flow={flow} onClose={onClose} />}
    >
      <div className={over ? "ct-import-body is-over" : "ct-import-body"} {...dropHandlers}>
        <Notes err={flow.error} />
        {flow.step === "choose" && <ChooseFile flow={flow} />}
        {flow.step === "analysed" && flow.analysis && flow.file && (
          <>
            <div className="ct-file-line">
              <span className="pill pill-accent ct-file-name" title={flow.file.name}>
                {flow.file.name}
              </span>
              <span className="detail-muted">
                {rowsSummary(flow.analysis.rowCount, flow.analysis.columns?.length ?? 0)}
              </span>
              <button type="button" className="btn btn-quiet btn-sm" onClick={flow.restart}>
                Choose a different file
              </button>
            </div>
            <ColumnMatch analysis={flow.analysis} mapping={flow.mapping} onChange={flow.setColumn} />
            <ImportChoices
              known={known.data ? (known.data.tags ?? []) : null}
              chosen={flow.tags}
              onlyMe={flow.onlyMe}
              onToggle={flow.toggleTag}
              onOnlyMe={flow.setOnlyMe}
            />
            <div aria-busy={flow.busy === "analysing" || undefined} className="ct-figures-wrap">
              <ImportFigures analysis={flow.analysis} />
            </div>
            {(flow.analysis.rejects?.length ?? 0) > 0 && <RejectsTable rejects={flow.analysis.rejects} />}
            {(flow.analysis.skips?.length ?? 0) > 0 && <SkipsTable skips={flow.analysis.skips} />}
          </>
        )}
        {flow.step === "done" && flow.result && <p className="ct-done">{importDoneSentence(flow.result)}</p>}
      </div>
    </Dialog>
  );
}

function ChooseFile({ flow }: { flow: ImportFlow }) {
  const reading = flow.busy === "reading";
  return (
    <div className="ct-choose">
      <Icon id="i-folder" size={24} className="ct-choose-glyph" />
      <p className="ct-choose-title">Choose a CSV file</p>
      <p className="detail-muted">
        Up to 5,000 rows. Nothing is written until you have seen what would be created.
      </p>
      <label className={reading ? "btn btn-primary btn-sm is-disabled" : "btn btn-primary btn-sm"}>
        <input
          type="file"
          className="sr-only"
          accept=".csv,text/csv"
          aria-label="Choose a CSV file"
          disabled={reading}
          onChange={(e) => {
            const file = e.target.files?.[0];
            // Cleared so that choosing the same file again after a refusal is a change too.
            e.target.value = "";
            if (file) flow.choose(file);
          }}
        />
        {reading ? "Reading…" : "Choose a file"}
      </label>
      <p className="detail-muted">or drop it here</p>
      <p className="ct-will-not">
        <strong>What an import will not do.</strong> It will not merge anything into an existing contact, and
        it will not create a second contact on a number that already has one. Rows that collide are listed and
        skipped.
      </p>
    </div>
  );
}

function ImportFoot({ flow, onClose }: { flow: ImportFlow; onClose: () => void }) {
  if (flow.step === "done") {
    return (
      <>
        <button type="button" className="btn" onClick={flow.restart}>
          Import another file
        </button>
        <button type="button" className="btn btn-primary" onClick={onClose}>
          View contacts
        </button>
      </>
    );
  }
  const busy = flow.busy === "reading" || flow.busy === "importing";
  if (flow.step === "choose" || !flow.analysis) {
    return (
      <button type="button" className="btn" disabled={busy} onClick={onClose}>
        Cancel
      </button>
    );
  }
  const created = importFigures(flow.analysis).created;
  return (
    <>
      <span className="ct-foot-note">Nothing has been written yet.</span>
      <button type="button" className="btn" disabled={busy} onClick={onClose}>
        Cancel
      </button>
      <button
        type="button"
        className="btn btn-primary"
        disabled={!flow.current || created === 0}
        onClick={flow.run}
      >
        {flow.busy === "importing" ? "Importing…" : importButtonLabel(created)}
      </button>
    </>
  );
}
