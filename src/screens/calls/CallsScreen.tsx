import { useCallback, useEffect, useMemo, useState } from "react";
import { askWriteup, getCalls, getRecording, type CallRange, type CallShow } from "../../api/calls";
import { openDial, openFor } from "../../app/frame";
import { takeIntent } from "../../app/intents";
import type { ScreenProps } from "../../app/screen-props";
import { useSession } from "../../app/session";
import "../../ui/detail-pane.css";
import { phone } from "../../ui/format";
import { useAction } from "../../ui/kit/action";
import { useLoad } from "../../ui/kit/load";
import { Notes } from "../../ui/kit/Notes";
import { CsvButton, Pager, TableBar } from "../../ui/list/parts";
import { useTable } from "../../ui/list/table";
import { listLayout } from "../../ui/split";
import { ErrorNote, Skeleton } from "../../ui/states";
import { useWindowWidth } from "../../ui/tiers";
import type { CallActions } from "./actions";
import { CallDetail } from "./CallDetail";
import { CallRows } from "./CallRows";
import { CallsFilters } from "./CallsFilters";
import { CallsTable } from "./CallsTable";
import {
  CALL_SORT,
  CALLS_CAP,
  callSearch,
  CSV_COLUMNS,
  emptyText,
  heldCalls,
  toItem,
  type CallItem,
} from "./rules";
import { SummaryLangPicker, useSummaryLang } from "./SummaryLang";
import "./calls.css";

const LOAD_FALLBACK = "Calls could not be loaded.";
const WRITEUP_ASKED = "Working through the recording.";
const WRITEUP_FAILED = "That could not be written up.";
const writeupKey = (id: string) => `writeup:${id}`;

/**
 * The call history: filters by outcome and date, search, sort, pages, row tools, a small player
 * per recorded row and the detail of one call beside the list or in its place.
 */
export default function CallsScreen(_props: ScreenProps) {
  const session = useSession();
  const { client, tenantId } = session;
  const tenant = tenantId ?? "";
  const width = useWindowWidth();
  const lang = useSummaryLang();

  const [show, setShow] = useState<CallShow>("all");
  const [range, setRange] = useState<CallRange>("all");
  const [openId, setOpenId] = useState<string | null>(null);
  const [summaryOpen, setSummaryOpen] = useState<string | null>(null);

  // A call handed over by Home or a notification opens once; a later visit opens normally.
  useEffect(() => {
    const id = takeIntent("calls")?.callId;
    if (id) setOpenId(id);
  }, []);

  const load = useLoad(
    async (signal) => heldCalls(await getCalls(client, tenant, show, range, signal)),
    [client, tenant, show, range],
    { fallback: LOAD_FALLBACK, allowed: tenant !== "" },
  );
  const res = load.data;
  const own = res?.scope === "own";
  // Somebody who sees only their own calls has no outcome filters: every read asks for all of them.
  useEffect(() => {
    if (own) setShow("all");
  }, [own]);

  const acts = useAction();
  const { run, busy } = acts;
  const mayMessage = session.can("messages.view");
  const actions: CallActions = useMemo(
    () => ({
      open: (id) => setOpenId(id),
      callBack: (number) => openDial({ dial: number, display: phone(number) }),
      message: mayMessage
        ? (number) => openFor({ area: "messages", mode: "messages", number }, "messages")
        : null,
      toggleSummary: (id) => setSummaryOpen((cur) => (cur === id ? null : id)),
      writeUp: (id) =>
        void run(() => askWriteup(client, tenant, id, lang), {
          fallback: WRITEUP_FAILED,
          done: WRITEUP_ASKED,
          key: writeupKey(id),
        }),
      recording: (id) => () => getRecording(client, tenant, id),
    }),
    [client, tenant, lang, mayMessage, run],
  );
  const items = useMemo(() => (res ? res.calls.map(toItem) : []), [res]);
  const writing = useMemo(
    () => new Set(items.map((i) => i.row.id).filter((id) => busy(writeupKey(id)))),
    [items, busy],
  );
  const table = useTable<CallItem>(items, {
    id: "desk-calls",
    search: callSearch,
    sort: CALL_SORT,
    initialSort: { key: "when", dir: "desc" },
  });
  const { reload: reread } = load;
  const reload = useCallback(() => void reread(), [reread]);

  if (!res) {
    if (load.error) return <ErrorNote message={load.error} retry={reload} />;
    return <Skeleton rows={8} label="Loading calls" />;
  }

  const layout = listLayout(width, openId !== null);
  const tableMode = layout === "table";
  const detail = openId && (
    <CallDetail
      key={openId}
      id={openId}
      mode={layout === "beside" ? "pane" : "page"}
      canDownload={res.can_download_recordings}
      compact={width < 640}
      onClose={() => setOpenId(null)}
      onChanged={reload}
      onContactSaved={reload}
    />
  );
  if (layout === "detail") return <div className="split">{detail}</div>;

  const filterBar = <CallsFilters res={res} show={show} range={range} onShow={setShow} onRange={setRange} />;
  return (
    <div className={layout === "beside" ? "split is-beside" : "split"}>
      <section className="split-list calls-list" aria-label="Calls" aria-busy={load.reading || undefined}>
        <TableBar
          table={table}
          placeholder="Search a name or number"
          noun="calls"
          cap={CALLS_CAP}
          count={tableMode ? undefined : false}
        >
          {tableMode && (
            <>
              {filterBar}
              <CsvButton table={table} columns={CSV_COLUMNS} fileName="calls.csv" />
            </>
          )}
        </TableBar>
        {!tableMode && <div className="calls-filter-row">{filterBar}</div>}
        {own && <p className="split-line">Only your calls</p>}
        <Notes err={load.note} />
        <Notes ok={acts.ok} err={acts.err} />

        {tableMode ? (
          <CallsTable
            table={table}
            res={res}
            actions={actions}
            anyPlayable={res.calls.some((c) => c.playable)}
            summaryOpen={summaryOpen}
            writing={writing}
            empty={emptyText(res.scope, show)}
          />
        ) : (
          <CallRows table={table} openId={openId} actions={actions} empty={emptyText(res.scope, show)} />
        )}

        <Pager paged={table.paged} noun="calls" cap={CALLS_CAP} />
        {tableMode && res.can_summarise && res.calls.some((c) => c.recorded) && <SummaryLangPicker />}
      </section>
      {layout === "beside" && detail}
    </div>
  );
}
