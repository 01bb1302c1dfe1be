import { useState } from "react";
import { DeskError, isDeskError } from "../../api/client";
import { deleteContact, getContact, saveContact } from "../../api/contacts";
import { useAction } from "../../ui/kit/action";
import { useLoad } from "../../ui/kit/load";
import { useSession } from "../session";
import {
  addTag,
  blankDraft,
  canSave,
  draftFromRecord,
  fallbackDraft,
  fallbackSentence,
  mergeTyped,
  saveBody,
  sharingChoosable,
  type ContactDraft,
  type ContactRowBrief,
} from "./rules";

type Over = "blank" | "fallback" | "record";
interface Typed {
  draft: ContactDraft;
  over: Over;
}

const SAVE_FAILED = "That could not be saved.";
const DELETE_FAILED = "That could not be deleted.";

interface Wants {
  contact?: ContactRowBrief | null;
  initialNumber?: string | null;
  onDone: (sentence: string) => void;
  onDeleted?: (sentence: string) => void;
}

/**
 * The contact form's record, working copy and actions. An edit reads the whole contact first,
 * because a list row carries only a name, one number and a note, and saving from that would blank
 * everything else; until it is read, Save waits.
 */
export function useContactForm({ contact, initialNumber, onDone, onDeleted }: Wants) {
  const { client, tenantId, can } = useSession();
  const tenant = tenantId ?? "";
  const isNew = !contact;
  const id = contact?.id ?? null;

  const record = useLoad(
    // A refusal here is not the area closed to the person: the form still offers what the row knows.
    (signal) =>
      getContact(client, tenant, id ?? "", { signal }).catch((e: unknown) => {
        throw isDeskError(e) && e.code === "permission_denied"
          ? new DeskError("refused", e.message, e.status)
          : e;
      }),
    // The contact is fixed for the life of the dialog; the opener gives a new one a new dialog.
    [client, tenant],
    { fallback: "", allowed: !isNew && tenant !== "" },
  );

  const loaded = record.data ? draftFromRecord(record.data) : null;
  const readFailed = record.error !== null;
  // What the form shows before anybody types: a new contact, the whole record, or, when the record
  // could not be read, what the row knew.
  const over: Over = loaded ? "record" : readFailed && contact ? "fallback" : "blank";
  const base =
    over === "record"
      ? loaded!.draft
      : over === "fallback"
        ? fallbackDraft(contact!)
        : blankDraft(initialNumber);
  // What was typed, and over which of those. Typed over the row's values, it is laid over the whole
  // record once that arrives, so a late read loses nothing typed and blanks nothing stored.
  const [typed, setTyped] = useState<Typed | null>(null);
  const shown = (t: Typed | null): ContactDraft =>
    t === null
      ? base
      : t.over === "fallback" && loaded && contact
        ? mergeTyped(loaded.draft, fallbackDraft(contact), t.draft)
        : t.draft;
  const draft = shown(typed);
  const edit = (next: (d: ContactDraft) => ContactDraft) =>
    setTyped((t) => ({
      draft: next(shown(t)),
      over: t?.over === "fallback" && loaded ? "record" : (t?.over ?? over),
    }));

  const [tagText, setTagText] = useState("");
  const [asking, setAsking] = useState(false);
  const acts = useAction();

  const recordRead = isNew || loaded !== null;
  const editable = loaded?.editable ?? true;
  const loading = record.reading;
  const saving = acts.busy("save");
  const deleting = acts.busy("delete");
  const busy = saving || deleting;
  const mayShare = sharingChoosable(isNew, loaded?.canShare ?? false, can);
  const savable = !loading && !busy && editable && recordRead && canSave(draft);

  const save = async () => {
    if (!savable) return;
    const outcome = await acts.run(() => saveContact(client, tenant, saveBody(draft, id, mayShare)), {
      fallback: SAVE_FAILED,
      key: "save",
    });
    if (outcome?.ok) onDone(outcome.answer?.message ?? "");
  };

  const remove = async () => {
    if (!id) return;
    const outcome = await acts.run(() => deleteContact(client, tenant, id), {
      fallback: DELETE_FAILED,
      key: "delete",
    });
    if (!outcome) return;
    if (outcome.ok) return (onDeleted ?? onDone)(outcome.answer?.message ?? "");
    setAsking(false);
  };

  return {
    isNew,
    draft,
    tagText,
    setTagText,
    /** A change from what the form showed: work a stray click on the backdrop must not lose. */
    dirty: tagText.trim() !== "" || (typed !== null && JSON.stringify(draft) !== JSON.stringify(base)),
    loading,
    /** While only the row's values are shown, the form says so and offers to read again. */
    fallback: over === "fallback",
    error: acts.err ?? (readFailed && !recordRead ? fallbackSentence(record.error) : null),
    retry: !isNew && !recordRead && !loading && readFailed ? () => void record.reload() : null,
    editable,
    locked: !editable || busy,
    mayShare,
    saving,
    deleting,
    busy,
    savable,
    offerDelete: !isNew && recordRead && editable && !loading,
    asking,
    setAsking,
    change: <K extends keyof ContactDraft>(key: K, value: ContactDraft[K]) =>
      edit((d) => ({ ...d, [key]: value })),
    changeNumber: (i: number, part: "label" | "value", value: string) =>
      edit((d) => ({ ...d, numbers: d.numbers.map((n, j) => (j === i ? { ...n, [part]: value } : n)) })),
    takeTag: () => {
      if (!tagText.trim()) return;
      edit((d) => ({ ...d, tags: addTag(d.tags, tagText) }));
      setTagText("");
    },
    save,
    remove,
  };
}
