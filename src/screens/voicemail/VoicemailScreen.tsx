import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { isDeskError, sentenceOf } from "../../api/client";
import {
  deleteVoicemail,
  getVoicemailAudio,
  getVoicemails,
  markVoicemail,
  type VoicemailRow,
} from "../../api/voicemail";
import { takeIntent } from "../../app/intents";
import { refreshLive, useLiveEvents } from "../../app/live/look";
import type { ScreenProps } from "../../app/screen-props";
import { useSession } from "../../app/session";
import { useWindowWidth } from "../../ui/tiers";
import { recordingFileName } from "../../ui/audio/download";
import { CountBadge } from "../../ui/count";
import { fileSafe, saveBlob } from "../../ui/files";
import { Icon } from "../../ui/icons";
import { BulkBar, Pager, TableBar } from "../../ui/list/parts";
import { bulkSentence, eachRow } from "../../ui/list/rules";
import { useSelection } from "../../ui/list/selection";
import { useTable } from "../../ui/list/table";
import { listLayout } from "../../ui/split";
import "../../ui/detail-pane.css";
import { ErrorNote, NoPermission, Skeleton } from "../../ui/states";
import {
  applyFilter,
  callerLabel,
  deleteQuestion,
  emptyText,
  markHeardLocally,
  removeDeleted,
  selectedNoun,
  VOICEMAIL_SORT,
  voicemailSearch,
  type VoicemailFilter,
  type VoicemailList,
} from "./rules";
import { VoicemailRows, VoicemailTable } from "./VoicemailList";
import { VoicemailMessage, type MessageActions } from "./VoicemailMessage";
import "./voicemail.css";

const LOAD_FALLBACK = "Voicemail could not be loaded.";
const MARK_FALLBACK = "That could not be marked.";
const DOWNLOAD_FALLBACK = "The message could not be downloaded.";
/** The live look's poll interval; the list re-reads on the same beat while the window is visible. */
export const QUIET_READ_MS = 15_000;
const CALL_GRANTS = ["calls.view", "calls.view_own", "calls.originate"];

interface Loaded extends VoicemailList {
  scope: string;
}

/**
 * The messages callers left: the person's own mailbox, or every mailbox for somebody who sees the
 * business's calls. Heard means played or marked by hand, and it is the service's state.
 */
export default function VoicemailScreen(_props: ScreenProps) {
  const session = useSession();
  const { client, tenantId: tenant } = session;
  const allowed = CALL_GRANTS.some((g) => session.can(g));
  const width = useWindowWidth();

  const [list, setList] = useState<Loaded | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [denied, setDenied] = useState(false);
  const [openId, setOpenId] = useState<string | null>(null);
  const [filter, setFilter] = useState<VoicemailFilter>("all");
  const [err, setErr] = useState<string | null>(null);
  const [info, setInfo] = useState<string | null>(null);
  const [confirming, setConfirming] = useState(false);
  const [bulkBusy, setBulkBusy] = useState(false);

  // A message handed over by Home or a notification opens once the first list arrives.
  const wanted = useRef<string | null | undefined>(undefined);
  useEffect(() => {
    if (wanted.current !== undefined) return;
    wanted.current = takeIntent("voicemail")?.callId ?? null;
  }, []);

  const listNow = useRef(list);
  useEffect(() => {
    listNow.current = list;
  });

  const seq = useRef(0);
  const load = useCallback(
    async (quiet: boolean) => {
      if (!tenant) return;
      const n = ++seq.current;
      try {
        const answer = await getVoicemails(client, tenant);
        if (n !== seq.current) return;
        setList({ rows: answer.voicemails, unheard: answer.unheard, scope: answer.scope });
        setLoadError(null);
        setDenied(false);
        if (wanted.current) {
          const id = wanted.current;
          wanted.current = null;
          if (answer.voicemails.some((v) => v.id === id)) setOpenId(id);
        }
      } catch (e) {
        if (n !== seq.current) return;
        if (isDeskError(e) && e.code === "permission_denied") {
          setDenied(true);
          return;
        }
        // Background reads fail silently: only the connection indicator moves.
        if (quiet) return;
        if (listNow.current) setErr(sentenceOf(e, LOAD_FALLBACK));
        else setLoadError(sentenceOf(e, LOAD_FALLBACK));
      }
    },
    [client, tenant],
  );

  useEffect(() => {
    if (allowed) void load(false);
  }, [allowed, load]);

  const quiet = useCallback(() => void load(true), [load]);
  useLiveEvents(["calls"], quiet);
  useEffect(() => {
    const visible = () => document.visibilityState === "visible";
    const timer = setInterval(() => visible() && quiet(), QUIET_READ_MS);
    const onWake = () => visible() && quiet();
    window.addEventListener("focus", onWake);
    document.addEventListener("visibilitychange", onWake);
    return () => {
      clearInterval(timer);
      window.removeEventListener("focus", onWake);
      document.removeEventListener("visibilitychange", onWake);
    };
  }, [quiet]);

  const rows = useMemo(() => applyFilter(list?.rows ?? [], filter), [list, filter]);
  const table = useTable<VoicemailRow>(rows, {
    id: "desk-voicemail",
    search: voicemailSearch,
    sort: VOICEMAIL_SORT,
    initialSort: { key: "when", dir: "desc" },
  });
  const shownKeys = useMemo(() => table.rows.map((r) => r.id), [table.rows]);
  const sel = useSelection<string>(shownKeys);

  // A question asked about a selection that has since gone away is not left waiting for the next one.
  useEffect(() => {
    if (sel.size === 0) setConfirming(false);
  }, [sel.size]);

  // An open message another window deleted has nothing left to show.
  const open = list?.rows.find((r) => r.id === openId) ?? null;
  useEffect(() => {
    if (openId && list && !list.rows.some((r) => r.id === openId)) setOpenId(null);
  }, [openId, list]);

  const mark = useCallback(
    async (id: string, heard: boolean, byPlayback: boolean) => {
      const before = listNow.current;
      if (!tenant || !before) return;
      const row = before.rows.find((r) => r.id === id);
      if (!row || row.heard === heard) return;
      setList((cur) => (cur ? { ...cur, ...markHeardLocally(cur, id, heard) } : cur));
      try {
        const answer = await markVoicemail(client, tenant, id, heard);
        setList((cur) => (cur ? { ...cur, unheard: answer.unheard } : cur));
        refreshLive();
      } catch (e) {
        // Either way the mark is undone. The one playback makes fails silently (the message still
        // played, and the next read tells the truth); a hand mark that fails says why.
        setList((cur) => (cur ? { ...cur, ...markHeardLocally(cur, id, !heard) } : cur));
        if (!byPlayback) setErr(sentenceOf(e, MARK_FALLBACK));
      }
    },
    [client, tenant],
  );

  const messageActions: MessageActions = {
    load: (id) => getVoicemailAudio(client, tenant ?? "", id),
    played: (id) => void mark(id, true, true),
    mark: (id, heard) => {
      setErr(null);
      void mark(id, heard, false);
    },
    download: async (row) => {
      if (!tenant) return;
      setErr(null);
      try {
        const bytes = await getVoicemailAudio(client, tenant, row.id);
        saveBlob(
          bytes,
          recordingFileName(["voicemail", fileSafe(callerLabel(row))], row.occurred_at, bytes.type),
        );
      } catch (e) {
        setErr(sentenceOf(e, DOWNLOAD_FALLBACK));
      }
    },
    remove: async (row) => {
      if (!tenant) return;
      setErr(null);
      try {
        await deleteVoicemail(client, tenant, row.id);
      } catch (e) {
        setErr(sentenceOf(e, "That message could not be deleted."));
        return;
      }
      setList((cur) => (cur ? { ...cur, ...removeDeleted(cur, new Set([row.id])) } : cur));
      setOpenId((cur) => (cur === row.id ? null : cur));
      refreshLive();
    },
  };

  const bulkMark = async (heard: boolean) => {
    const current = listNow.current;
    if (!tenant || !current) return;
    const ids = sel.keys.filter((id) => current.rows.find((r) => r.id === id)?.heard !== heard);
    setBulkBusy(true);
    setErr(null);
    setInfo(null);
    const result = await eachRow(
      ids,
      (id) => markVoicemail(client, tenant, id, heard),
      (id, answer) =>
        setList((cur) =>
          cur
            ? {
                ...cur,
                rows: cur.rows.map((r) => (r.id === id ? { ...r, heard } : r)),
                unheard: answer.unheard,
              }
            : cur,
        ),
    );
    setBulkBusy(false);
    setInfo(bulkSentence(result, heard ? "marked heard" : "marked new"));
    sel.clear();
    refreshLive();
  };

  const bulkDelete = async () => {
    const current = listNow.current;
    if (!tenant || !current) return;
    const deletable = sel.keys.filter((id) => current.rows.find((r) => r.id === id)?.can_delete);
    setBulkBusy(true);
    setErr(null);
    setInfo(null);
    const result = await eachRow(deletable, (id) => deleteVoicemail(client, tenant, id));
    const refusal = result.errors.length > 0 ? sentenceOf(result.errors[0], "") : "";
    const gone = new Set(result.okKeys);
    setList((cur) => (cur ? { ...cur, ...removeDeleted(cur, gone) } : cur));
    setOpenId((cur) => (cur && gone.has(cur) ? null : cur));
    setBulkBusy(false);
    setConfirming(false);
    setInfo(bulkSentence(result, "deleted") + (refusal ? ` ${refusal}` : ""));
    sel.clear();
    refreshLive();
  };

  if (!allowed || denied) return <NoPermission what="voicemail" />;
  if (!list) {
    if (loadError) return <ErrorNote message={loadError} retry={() => void load(false)} />;
    return <Skeleton rows={6} label="Loading voicemail" />;
  }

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
      actions={messageActions}
      onClose={() => setOpenId(null)}
    />
  );
  if (layout === "detail") return <div className="split">{detail}</div>;

  const ticked = sel.keys
    .map((id) => list.rows.find((r) => r.id === id))
    .filter((r): r is VoicemailRow => !!r);
  const deletable = ticked.filter((r) => r.can_delete).length;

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

  const refresh = (
    <button
      type="button"
      className="btn btn-quiet btn-sm"
      onClick={() => {
        setErr(null);
        void load(false);
      }}
    >
      <Icon id="i-refresh" size={14} />
      Refresh voicemail
    </button>
  );

  const bulk = (
    <BulkBar sel={sel} noun={selectedNoun}>
      {confirming ? (
        <>
          <span className="vm-ask">{deleteQuestion(deletable, ticked.length - deletable)}</span>
          <button
            type="button"
            className="btn btn-danger btn-sm"
            disabled={bulkBusy}
            onClick={() => void bulkDelete()}
          >
            {bulkBusy ? "Deleting…" : "Delete for good"}
          </button>
          <button
            type="button"
            className="btn btn-sm"
            disabled={bulkBusy}
            onClick={() => setConfirming(false)}
          >
            Keep
          </button>
        </>
      ) : (
        <>
          <button
            type="button"
            className="btn btn-sm"
            disabled={bulkBusy}
            onClick={() => void bulkMark(true)}
          >
            Mark heard
          </button>
          <button
            type="button"
            className="btn btn-sm"
            disabled={bulkBusy}
            onClick={() => void bulkMark(false)}
          >
            Mark new
          </button>
          {deletable > 0 && (
            <button
              type="button"
              className="btn btn-danger btn-sm"
              disabled={bulkBusy}
              onClick={() => setConfirming(true)}
            >
              Delete
            </button>
          )}
        </>
      )}
    </BulkBar>
  );

  return (
    <div className={layout === "beside" ? "split is-beside" : "split"}>
      <section className="split-list" aria-label="Voicemail">
        <TableBar
          table={table}
          placeholder="Search a caller or the words"
          noun="messages"
          count={tableMode ? undefined : false}
        >
          {tableMode && filterGroup}
          {refresh}
        </TableBar>
        {!tableMode && <div className="vm-filter-row">{filterGroup}</div>}
        <p className="split-line">{business ? "Every mailbox" : "Your mailbox"}</p>
        {err && (
          <p className="note note-err" role="alert">
            <Icon id="i-alert" size={14} />
            {err}
          </p>
        )}
        {info && (
          <p className="note" role="status">
            {info}
          </p>
        )}
        {(tableMode || openId === null) && bulk}

        {tableMode ? (
          <VoicemailTable table={table} sel={sel} business={business} empty={empty} onOpen={setOpenId} />
        ) : (
          <VoicemailRows
            table={table}
            sel={sel}
            business={business}
            openId={openId}
            empty={empty}
            onOpen={setOpenId}
          />
        )}
        <Pager paged={table.paged} noun="messages" />
      </section>
      {layout === "beside" && detail}
    </div>
  );
}
