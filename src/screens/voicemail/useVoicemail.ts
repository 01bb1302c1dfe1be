import { useCallback, useEffect, useRef, useState } from "react";
import {
  deleteVoicemail,
  getVoicemailAudio,
  getVoicemails,
  markVoicemail,
  type VoicemailRow,
} from "../../api/voicemail";
import { CALL_GRANTS } from "../../app/areas";
import { takeIntent } from "../../app/intents";
import { refreshLive } from "../../app/live/look";
import { useQuietReads } from "../../app/quiet";
import { useSession } from "../../app/session";
import { recordingFileName } from "../../ui/audio/download";
import { fileSafe, saveBlob } from "../../ui/files";
import { useAction } from "../../ui/kit/action";
import { useLoad } from "../../ui/kit/load";
import { bulkSentence, eachRow, firstRefusal } from "../../ui/list/rules";
import { callerLabel, markHeardLocally, removeDeleted, type VoicemailList } from "./rules";

const LOAD_FALLBACK = "Voicemail could not be loaded.";
const MARK_FALLBACK = "That could not be marked.";
const DOWNLOAD_FALLBACK = "The message could not be downloaded.";
const DELETE_FALLBACK = "That message could not be deleted.";
const BULK_FALLBACK = "That did not work.";
/** The live look's poll interval; the list re-reads on the same beat while the window is visible. */
export const QUIET_READ_MS = 15_000;

export interface Mailboxes extends VoicemailList {
  scope: string;
}

/** What the open message can do; each tells its outcome in the message's own notes. */
export interface MessageActions {
  load: (id: string) => Promise<Blob>;
  /** Playback really started: the quiet mark that says somebody listened. */
  played: (id: string) => void;
  mark: (id: string, heard: boolean) => void;
  download: (row: VoicemailRow) => void;
  /** Resolves once the service has answered, either way. */
  remove: (row: VoicemailRow) => Promise<void>;
  busy: (what: "download" | "delete", id: string) => boolean;
}

/**
 * Voicemail's reads and changes. Two sets of notes: the list's (a reload, a bulk action) above the
 * list, and the open message's inside the message, so a failure is told where the person is looking
 * even when the message fills the window.
 */
export function useVoicemail() {
  const session = useSession();
  const { client, tenantId } = session;
  const tenant = tenantId ?? "";
  const allowed = CALL_GRANTS.some((g) => session.can(g)) && tenant !== "";

  const load = useLoad<Mailboxes>(
    async (signal) => {
      const answer = await getVoicemails(client, tenant, signal);
      return { rows: answer.voicemails, unheard: answer.unheard, scope: answer.scope };
    },
    [client, tenant],
    { fallback: LOAD_FALLBACK, allowed },
  );
  useQuietReads(load.quiet, { every: QUIET_READ_MS, events: ["calls"] });
  const { data: list, update } = load;

  const listNotes = useAction();
  const messageNotes = useAction();
  const [openId, setOpenId] = useState<string | null>(null);
  const clearMessageNotes = messageNotes.clear;
  const open = useCallback(
    (id: string | null) => {
      // Each message opens with a clean slate: nothing said about the one before.
      clearMessageNotes();
      setOpenId(id);
    },
    [clearMessageNotes],
  );

  // A message handed over by Home or a notification opens once the first list arrives.
  const wanted = useRef<string | null | undefined>(undefined);
  useEffect(() => {
    if (wanted.current === undefined) wanted.current = takeIntent("voicemail")?.voicemailId ?? null;
  }, []);
  useEffect(() => {
    const id = wanted.current;
    if (!list || !id) return;
    wanted.current = null;
    if (list.rows.some((v) => v.id === id)) setOpenId(id);
  }, [list]);

  // An open message another window deleted has nothing left to show.
  useEffect(() => {
    if (openId && list && !list.rows.some((r) => r.id === openId)) setOpenId(null);
  }, [openId, list]);

  const setHeard = (id: string, heard: boolean) =>
    update((cur) => ({ ...cur, ...markHeardLocally(cur, id, heard) }));

  /** Shown at once, undone when refused. The mark playback makes fails silently: it still played. */
  const mark = async (id: string, heard: boolean, byPlayback: boolean) => {
    const row = list?.rows.find((r) => r.id === id);
    if (!row || row.heard === heard) return;
    setHeard(id, heard);
    const outcome = await messageNotes.run(() => markVoicemail(client, tenant, id, heard), {
      fallback: MARK_FALLBACK,
      key: `mark:${id}:${heard}`,
      silent: byPlayback,
    });
    // Not sent (the same mark is still on its way) or refused: the screen goes back to the truth.
    if (!outcome?.ok) return setHeard(id, !heard);
    update((cur) => ({ ...cur, unheard: outcome.answer.unheard }));
    refreshLive();
  };

  const forget = (gone: ReadonlySet<string>) => {
    update((cur) => ({ ...cur, ...removeDeleted(cur, gone) }));
    setOpenId((cur) => (cur && gone.has(cur) ? null : cur));
    refreshLive();
  };

  const message: MessageActions = {
    load: (id) => getVoicemailAudio(client, tenant, id),
    played: (id) => void mark(id, true, true),
    mark: (id, heard) => void mark(id, heard, false),
    download: (row) =>
      void messageNotes.run(
        async () => {
          const audio = await getVoicemailAudio(client, tenant, row.id);
          const who = fileSafe(callerLabel(row));
          saveBlob(audio, recordingFileName(["voicemail", who], row.occurred_at, audio.type));
        },
        { fallback: DOWNLOAD_FALLBACK, key: `download:${row.id}` },
      ),
    remove: async (row) => {
      const outcome = await messageNotes.run(() => deleteVoicemail(client, tenant, row.id), {
        fallback: DELETE_FALLBACK,
        key: `delete:${row.id}`,
      });
      if (outcome?.ok) forget(new Set([row.id]));
    },
    busy: (what, id) => messageNotes.busy(`${what}:${id}`),
  };

  /** One row after another; the sentence counts what was done and names the first refusal. */
  const bulk = async (ids: string[], verb: string, act: (id: string) => Promise<unknown>) => {
    const outcome = await listNotes.run(() => eachRow(ids, act), { fallback: BULK_FALLBACK, key: "bulk" });
    if (!outcome?.ok) return null;
    const result = outcome.answer;
    const refusal = firstRefusal(result);
    const line = bulkSentence(result, verb) + (refusal ? ` ${refusal}` : "");
    if (result.failed > 0) listNotes.fail(line);
    else listNotes.say(line);
    refreshLive();
    return result;
  };

  const bulkMark = (ids: string[], heard: boolean) =>
    bulk(
      ids.filter((id) => list?.rows.find((r) => r.id === id)?.heard !== heard),
      heard ? "marked heard" : "marked new",
      async (id) => {
        const answer = await markVoicemail(client, tenant, id, heard);
        update((cur) => ({
          ...cur,
          rows: cur.rows.map((r) => (r.id === id ? { ...r, heard } : r)),
          unheard: answer.unheard,
        }));
      },
    );

  const bulkDelete = async (ids: string[]) => {
    const deletable = ids.filter((id) => list?.rows.find((r) => r.id === id)?.can_delete);
    const result = await bulk(deletable, "deleted", (id) => deleteVoicemail(client, tenant, id));
    if (result) forget(new Set(result.okKeys));
  };

  const refresh = () => {
    listNotes.clear();
    void load.reload();
  };

  return {
    allowed,
    load,
    list,
    openId,
    open,
    listNotes,
    messageNotes,
    message,
    bulkMark,
    bulkDelete,
    refresh,
  };
}
