import { useMemo, useState } from "react";
import type { VoicemailRow } from "../../api/voicemail";
import type { ScreenProps } from "../../app/screen-props";
import { CountBadge } from "../../ui/count";
import "../../ui/detail-pane.css";
import { Icon } from "../../ui/icons";
import { Notes } from "../../ui/kit/Notes";
import { Pager, TableBar } from "../../ui/list/parts";
import { useSelection } from "../../ui/list/selection";
import { useTable } from "../../ui/list/table";
import { listLayout } from "../../ui/split";
import { ErrorNote, NoPermission, Skeleton } from "../../ui/states";
import { useWindowWidth } from "../../ui/tiers";
import { applyFilter, emptyText, VOICEMAIL_SORT, voicemailSearch, type VoicemailFilter } from "./rules";
import { useVoicemail } from "./useVoicemail";
import { VoicemailBulk } from "./VoicemailBulk";
import { VoicemailRows, VoicemailTable } from "./VoicemailList";
import { VoicemailMessage } from "./VoicemailMessage";
import "./voicemail.css";

/**
 * The messages callers left: the person's own mailbox, or every mailbox for somebody who sees the
 * business's calls. Heard means played or marked by hand, and it is the service's state.
 */
export default function VoicemailScreen(_props: ScreenProps) {
  const vm = useVoicemail();
  const { load, list, openId } = vm;
  const width = useWindowWidth();
  const [filter, setFilter] = useState<VoicemailFilter>("all");

  const rows = useMemo(() => applyFilter(list?.rows ?? [], filter), [list, filter]);
  const table = useTable<VoicemailRow>(rows, {
    id: "desk-voicemail",
    search: voicemailSearch,
    sort: VOICEMAIL_SORT,
    initialSort: { key: "when", dir: "desc" },
  });
  const shownKeys = useMemo(() => table.rows.map((r) => r.id), [table.rows]);
  const sel = useSelection<string>(shownKeys);

  if (!vm.allowed || load.denied) return <NoPermission what="voicemail" />;
  if (!list) {
    if (load.error) return <ErrorNote message={load.error} retry={() => void load.reload()} />;
    return <Skeleton rows={6} label="Loading voicemail" />;
  }

  const open = list.rows.find((r) => r.id === openId) ?? null;
  const business = list.scope === "business";
  const layout = listLayout(width, open !== null);
  const tableMode = layout === "table";
  const empty = emptyText(filter, business);

  const detail = open && (
    <VoicemailMessage
      key={open.id}
      row={open}
      mode={layout === "beside" ? "pane" : "page"}
      business={business}
      actions={vm.message}
      notes={vm.messageNotes}
      onClose={() => vm.open(null)}
    />
  );
  if (layout === "detail") return <div className="split">{detail}</div>;

  const ticked = sel.keys
    .map((id) => list.rows.find((r) => r.id === id))
    .filter((r): r is VoicemailRow => !!r);

  const filterGroup = (
    <div className="segmented" role="radiogroup" aria-label="Which messages">
      <button type="button" role="radio" aria-checked={filter === "all"} onClick={() => setFilter("all")}>
        All
      </button>
      <button type="button" role="radio" aria-checked={filter === "new"} onClick={() => setFilter("new")}>
        New
        <CountBadge n={list.unheard} small tone="warn" label={`${list.unheard} not heard`} />
      </button>
    </div>
  );

  return (
    <div className={layout === "beside" ? "split is-beside" : "split"}>
      <section className="split-list" aria-label="Voicemail" aria-busy={load.reading || undefined}>
        <TableBar
          table={table}
          placeholder="Search a caller or the words"
          noun="messages"
          count={tableMode ? undefined : false}
        >
          {tableMode && filterGroup}
          <button type="button" className="btn btn-quiet btn-sm" onClick={vm.refresh}>
            <Icon id="i-refresh" size={14} />
            Refresh voicemail
          </button>
        </TableBar>
        {!tableMode && <div className="vm-filter-row">{filterGroup}</div>}
        <p className="split-line">{business ? "Every mailbox" : "Your mailbox"}</p>
        <Notes err={load.note} />
        <Notes ok={vm.listNotes.ok} err={vm.listNotes.err} />
        {(tableMode || openId === null) && (
          <VoicemailBulk
            sel={sel}
            ticked={ticked}
            busy={vm.listNotes.busy("bulk")}
            onMark={(heard) => vm.bulkMark(sel.keys, heard)}
            onDelete={() => vm.bulkDelete(sel.keys)}
          />
        )}

        {tableMode ? (
          <VoicemailTable table={table} sel={sel} business={business} empty={empty} onOpen={vm.open} />
        ) : (
          <VoicemailRows
            table={table}
            sel={sel}
            business={business}
            openId={openId}
            empty={empty}
            onOpen={vm.open}
          />
        )}
        <Pager paged={table.paged} noun="messages" />
      </section>
      {layout === "beside" && detail}
    </div>
  );
}
