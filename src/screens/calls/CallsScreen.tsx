import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import {
  askWriteup,
  getCalls,
  getRecording,
  type CallRange,
  type CallShow,
  type CallsResponse,
} from "../../api/calls";
import { sentenceOf } from "../../api/client";
import { openDial, openFor } from "../../app/frame";
import { takeIntent } from "../../app/intents";
import { PREF_KEYS, usePref } from "../../ui/prefs";
import type { ScreenProps } from "../../app/screen-props";
import { useSession } from "../../app/session";
import { useWindowWidth } from "../../ui/tiers";
import { phone } from "../../ui/format";
import { Icon } from "../../ui/icons";
import { CsvButton, Pager, TableBar } from "../../ui/list/parts";
import { useTable } from "../../ui/list/table";
import { listLayout } from "../../ui/split";
import "../../ui/detail-pane.css";
import { ErrorNote, Skeleton } from "../../ui/states";
import type { CallActions } from "./actions";
import { CallDetail } from "./CallDetail";
import { CallRows } from "./CallRows";
import { CallsTable } from "./CallsTable";
import {
  CALL_SORT,
  CALLS_CAP,
  callSearch,
  CSV_COLUMNS,
  emptyText,
  filtersFor,
  LANG_CODES,
  plainCalls,
  RANGES,
  saveSummaryLang,
  SUMMARY_LANGS,
  toItem,
  type CallItem,
  type SummaryLang,
} from "./rules";
import "./calls.css";

const LOAD_FALLBACK = "Calls could not be loaded.";
const WRITEUP_ASKED = "Working through the recording.";
const WRITEUP_FAILED = "That could not be written up.";

interface Notes {
  err: string | null;
  ok: string | null;
}

/**
 * The call history: filters by outcome and date, search, sort, pages, row tools, a small player
 * per recorded row and the detail of one call beside the list or in its place.
 */
export default function CallsScreen(_props: ScreenProps) {
  const session = useSession();
  const { client, tenantId: tenant } = session;
  const width = useWindowWidth();

  const [show, setShow] = useState<CallShow>("all");
  const [range, setRange] = useState<CallRange>("all");
  const [res, setRes] = useState<CallsResponse | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [openId, setOpenId] = useState<string | null>(null);
  const [summaryOpen, setSummaryOpen] = useState<string | null>(null);
  const [writing, setWriting] = useState<string | null>(null);
  const [notes, setNotes] = useState<Notes>({ err: null, ok: null });
  const [reading, setReading] = useState(false);
  const [lang] = usePref<SummaryLang>(PREF_KEYS.summaryLang, LANG_CODES, "en");

  // A call handed over by Home or a notification opens once; a later visit opens normally.
  const intentTaken = useRef(false);
  useEffect(() => {
    if (intentTaken.current) return;
    intentTaken.current = true;
    const intent = takeIntent("calls");
    if (intent?.callId) setOpenId(intent.callId);
  }, []);

  const loaded = useRef(false);
  const seq = useRef(0);
  const load = useCallback(
    async (s: CallShow, r: CallRange) => {
      if (!tenant) return;
      const n = ++seq.current;
      setReading(true);
      try {
        const answer = plainCalls(await getCalls(client, tenant, s, r));
        if (n !== seq.current) return;
        loaded.current = true;
        setRes(answer);
        setLoadError(null);
      } catch (err) {
        if (n !== seq.current) return;
        const sentence = sentenceOf(err, LOAD_FALLBACK);
        // Once rows are on screen a failed reload keeps them and says why above them.
        if (loaded.current) setNotes({ err: sentence, ok: null });
        else setLoadError(sentence);
      } finally {
        if (n === seq.current) setReading(false);
      }
    },
    [client, tenant],
  );

  const own = res?.scope === "own";
  const effectiveShow: CallShow = own ? "all" : show;
  useEffect(() => {
    void load(effectiveShow, range);
  }, [load, effectiveShow, range]);
  const reload = useCallback(() => void load(effectiveShow, range), [load, effectiveShow, range]);

  const items = useMemo(() => (res ? res.calls.map(toItem) : []), [res]);
  const table = useTable<CallItem>(items, {
    id: "desk-calls",
    search: callSearch,
    sort: CALL_SORT,
    initialSort: { key: "when", dir: "desc" },
  });

  const mayMessage = session.can("messages.view");
  const actions: CallActions = useMemo(
    () => ({
      open: (id) => setOpenId(id),
      callBack: (number) => openDial({ dial: number, display: phone(number) }),
      message: mayMessage
        ? (number) => openFor({ area: "messages", mode: "messages", number }, "messages")
        : null,
      toggleSummary: (id) => setSummaryOpen((cur) => (cur === id ? null : id)),
      writeUp: (id) => {
        if (!tenant) return;
        setWriting(id);
        setNotes({ err: null, ok: null });
        askWriteup(client, tenant, id, lang)
          .then((answer) => setNotes({ err: null, ok: answer?.message?.trim() || WRITEUP_ASKED }))
          .catch((err: unknown) => setNotes({ err: sentenceOf(err, WRITEUP_FAILED), ok: null }))
          .finally(() => setWriting((cur) => (cur === id ? null : cur)));
      },
      recording: (id) => () => getRecording(client, tenant ?? "", id),
    }),
    [client, tenant, lang, mayMessage],
  );

  if (!res) {
    if (loadError) return <ErrorNote message={loadError} retry={reload} />;
    return <Skeleton rows={8} label="Loading calls" />;
  }

  const layout = listLayout(width, openId !== null);
  const filters = filtersFor(res.scope, res.can_flag);
  const anyPlayable = res.calls.some((c) => c.playable);
  const anyRecorded = res.calls.some((c) => c.recorded);
  const empty = emptyText(res.scope, effectiveShow);

  const filterBar = (
    <>
      {filters.length > 0 && (
        <div className="segmented calls-filters" role="radiogroup" aria-label="Which calls">
          {filters.map((f) => {
            const count = res.totals?.[f.key];
            return (
              <button
                key={f.key}
                type="button"
                role="radio"
                aria-checked={effectiveShow === f.key}
                onClick={() => setShow(f.key)}
              >
                {f.label}
                {count !== undefined && count !== null && count !== "" && (
                  <span className="calls-filter-count">{count}</span>
                )}
              </button>
            );
          })}
        </div>
      )}
      <select
        className="input input-sm calls-range"
        aria-label="When"
        value={range}
        onChange={(e) => setRange(e.target.value as CallRange)}
      >
        {RANGES.map((r) => (
          <option key={r.key} value={r.key}>
            {r.label}
          </option>
        ))}
      </select>
    </>
  );

  const noteLines = (
    <>
      {own && <p className="split-line">Only your calls</p>}
      {notes.err && (
        <p className="note note-err" role="alert">
          <Icon id="i-alert" size={14} />
          {notes.err}
        </p>
      )}
      {notes.ok && (
        <p className="note note-ok" role="status">
          <Icon id="i-check-circle" size={14} />
          {notes.ok}
        </p>
      )}
    </>
  );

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

  const tableMode = layout === "table";
  return (
    <div className={layout === "beside" ? "split is-beside" : "split"}>
      <section className="split-list calls-list" aria-label="Calls" aria-busy={reading || undefined}>
        <TableBar
          table={table}
          placeholder="Search a name or number"
          noun="calls"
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
        {noteLines}

        {tableMode ? (
          <CallsTable
            table={table}
            res={res}
            actions={actions}
            anyPlayable={anyPlayable}
            summaryOpen={summaryOpen}
            writing={writing}
            empty={empty}
          />
        ) : (
          <CallRows table={table} openId={openId} actions={actions} empty={empty} />
        )}

        <Pager paged={table.paged} noun="calls" cap={CALLS_CAP} />

        {tableMode && res.can_summarise && anyRecorded && (
          <label className="calls-lang">
            <span>Summaries in</span>
            <select className="input input-sm" value={lang} onChange={(e) => saveSummaryLang(e.target.value)}>
              {SUMMARY_LANGS.map((l) => (
                <option key={l.code} value={l.code}>
                  {l.label}
                </option>
              ))}
            </select>
          </label>
        )}
      </section>
      {layout === "beside" && detail}
    </div>
  );
}
