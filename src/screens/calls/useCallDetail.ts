import { useState } from "react";
import {
  askWriteup,
  clearFlag,
  flagCall,
  getCall,
  getRecording,
  type CallDetailResponse,
  type MaybeMessage,
} from "../../api/calls";
import { getContacts } from "../../api/contacts";
import { useSession } from "../../app/session";
import { recordingFileName } from "../../ui/audio/download";
import { fileSafe, saveBlob } from "../../ui/files";
import { plainClassification } from "../../ui/format";
import { useAction } from "../../ui/kit/action";
import { useLoad, type Load } from "../../ui/kit/load";
import { useEvery } from "../../ui/kit/timers";
import {
  bookLookupWanted,
  farEnd,
  foundInBook,
  lastTen,
  offerAddContact,
  writeupPending,
} from "./detail-rules";
import { useSummaryLang } from "./SummaryLang";

const LOAD_FALLBACK = "That call could not be loaded.";
const ACTION_FALLBACK = "That did not work.";
const DOWNLOAD_FALLBACK = "The recording could not be downloaded.";
const DONE = "Done.";
export const WRITEUP_POLL_MS = 10_000;

/** One call, read when it opens and again every 10 s while its write-up is queued or being written. */
export function useCallLoad(id: string): Load<CallDetailResponse> {
  const { client, tenantId } = useSession();
  const tenant = tenantId ?? "";
  const load = useLoad(
    async (signal) => {
      const answer = await getCall(client, tenant, id, signal);
      return { ...answer, classification: plainClassification(answer.classification) };
    },
    [client, tenant, id],
    { fallback: LOAD_FALLBACK, allowed: tenant !== "" },
  );
  // The write-up is written whether or not the window is shown; it is there when the window is.
  const pending = load.data !== null && writeupPending(load.data);
  useEvery(load.quiet, pending ? WRITEUP_POLL_MS : null, { whenHidden: true });
  return load;
}

export interface CallDetailEvents {
  /** The flag or the write-up changed: the list re-reads its counts and marks. */
  onChanged: () => void;
  onContactSaved: () => void;
}

/** What a loaded call offers: flag, write-up, download, add to the book, each told in one pair of notes. */
export function useCallDetailActions(
  load: Load<CallDetailResponse>,
  call: CallDetailResponse,
  { onChanged, onContactSaved }: CallDetailEvents,
) {
  const session = useSession();
  const { client, tenantId } = session;
  const tenant = tenantId ?? "";
  const lang = useSummaryLang();
  const notes = useAction();
  const [flagging, setFlagging] = useState(false);
  const [addingContact, setAddingContact] = useState(false);
  const [added, setAdded] = useState(false);

  const far = farEnd(call);
  // Quiet: a failed lookup is never shown; the call's own name then decides.
  const lookUp = bookLookupWanted(far.number, session.can);
  const book = useLoad(
    async (signal) => {
      const answer = await getContacts(client, tenant, { q: lastTen(far.number) }, { signal });
      return foundInBook(answer?.contacts ?? [], far.number);
    },
    [client, tenant, far.number],
    { fallback: "", allowed: lookUp },
  );
  const lookupFailed = book.error !== null || (lookUp && book.denied && !book.reading);
  const inBook = added || (book.data ?? (lookupFailed ? far.named : null));

  const changed = (answer: MaybeMessage | null | undefined) => {
    notes.say(answer?.message?.trim() || DONE);
    load.quiet();
    onChanged();
  };

  return {
    far,
    notes,
    offerAdd: offerAddContact(inBook, far.number, session.can),
    recording: () => getRecording(client, tenant, call.id),
    writeUp: async () => {
      const outcome = await notes.run(() => askWriteup(client, tenant, call.id, lang), {
        fallback: ACTION_FALLBACK,
        key: "writeup",
      });
      if (outcome?.ok) changed(outcome.answer);
    },
    download: () =>
      void notes.run(
        async () => {
          const audio = await getRecording(client, tenant, call.id);
          saveBlob(audio, recordingFileName([fileSafe(far.title)], call.started_at, audio.type));
        },
        { fallback: DOWNLOAD_FALLBACK, key: "download" },
      ),
    flag: {
      open: flagging,
      show: () => setFlagging(true),
      close: () => setFlagging(false),
      send: (note: string) => flagCall(client, tenant, call.id, note),
      clear: () => clearFlag(client, tenant, call.id),
      done: (answer: MaybeMessage | null, cleared: boolean) => {
        setFlagging(false);
        if (cleared) load.update((cur) => ({ ...cur, flag_note: null }));
        changed(answer);
      },
    },
    contact: {
      open: addingContact,
      show: () => setAddingContact(true),
      close: () => setAddingContact(false),
      saved: (said: string) => {
        setAddingContact(false);
        setAdded(true);
        notes.say(said || DONE);
        load.quiet();
        onContactSaved();
      },
    },
  };
}
