import { useState } from "react";
import type { VoicemailRow } from "../../api/voicemail";
import { longWhen } from "../../ui/format";
import { AudioPlayer, RecordingNone } from "../../ui/audio/AudioPlayer";
import { VOICEMAIL_BARS } from "../../ui/audio/rules";
import { Avatar } from "../../ui/avatar";
import { DetailHero, DetailPane } from "../../ui/detail-pane";
import { duration, phone } from "../../ui/format";
import { Icon } from "../../ui/icons";
import { Notes } from "../../ui/kit/Notes";
import { callerLabel, isNamedMessage, mailboxLabel, TRANSCRIPT_CAUTION, transcriptNote } from "./rules";
import type { MessageActions } from "./useVoicemail";

/** One message: who left it, the player (made afresh per message), its actions and its transcript. */
export function VoicemailMessage({
  row,
  mode,
  business,
  actions,
  notes,
  onClose,
}: {
  row: VoicemailRow;
  mode: "pane" | "page";
  business: boolean;
  actions: MessageActions;
  /** What the last action on this message did, shown here where the person is looking. */
  notes: { ok: string | null; err: string | null };
  onClose: () => void;
}) {
  const [confirming, setConfirming] = useState(false);
  const downloading = actions.busy("download", row.id);
  const deleting = actions.busy("delete", row.id);
  const caller = callerLabel(row);
  const named = isNamedMessage(row);
  const note = transcriptNote(row);

  return (
    <DetailPane
      mode={mode}
      title="Message"
      backLabel="Back to voicemail"
      closeLabel="Close this message"
      onClose={onClose}
    >
      <DetailHero
        art={
          named ? (
            <Avatar name={caller} size="lg" />
          ) : (
            <span className="vm-glyph" aria-hidden="true">
              <Icon id="i-voicemail" size={24} />
            </span>
          )
        }
      >
        <p className={named ? "detail-title" : "detail-title mono"}>{caller}</p>
        {named && row.caller_number?.trim() && <p className="detail-sub mono">{phone(row.caller_number)}</p>}
        <p className="detail-sub">
          {longWhen(row.occurred_at)} · {duration(row.duration_secs)}
        </p>
        {business && <p className="detail-sub">For {mailboxLabel(row)}</p>}
      </DetailHero>

      {row.has_audio ? (
        <AudioPlayer
          key={row.id}
          bars={VOICEMAIL_BARS}
          label={`the message from ${caller}`}
          knownLength={row.duration_secs}
          load={() => actions.load(row.id)}
          onStarted={() => actions.played(row.id)}
        />
      ) : (
        <RecordingNone
          title="No recording yet"
          detail="The audio is still being collected, or the caller hung up before leaving a message."
        />
      )}

      <div className="detail-actions">
        {row.heard ? (
          <button type="button" className="btn btn-sm" onClick={() => actions.mark(row.id, false)}>
            <Icon id="i-bell" size={14} />
            Mark new
          </button>
        ) : (
          <button type="button" className="btn btn-sm" onClick={() => actions.mark(row.id, true)}>
            <Icon id="i-check" size={14} />
            Mark heard
          </button>
        )}
        {row.has_audio && (
          <button
            type="button"
            className="btn btn-sm"
            disabled={downloading}
            onClick={() => actions.download(row)}
          >
            <Icon id="i-download" size={14} />
            {downloading ? "Downloading…" : "Download"}
          </button>
        )}
        {row.can_delete &&
          (confirming ? (
            <>
              <button
                type="button"
                className="btn btn-danger btn-sm"
                disabled={deleting}
                onClick={() => void actions.remove(row).then(() => setConfirming(false))}
              >
                {deleting ? "Deleting…" : "Delete for good"}
              </button>
              <button
                type="button"
                className="btn btn-sm"
                disabled={deleting}
                onClick={() => setConfirming(false)}
              >
                Keep
              </button>
            </>
          ) : (
            <button type="button" className="btn btn-quiet btn-sm" onClick={() => setConfirming(true)}>
              <Icon id="i-trash" size={14} />
              Delete
            </button>
          ))}
      </div>
      <Notes ok={notes.ok} err={notes.err} />

      <section className="detail-section" aria-label="Transcript">
        <h3>Transcript</h3>
        <p className={note.isTranscript ? "detail-prose" : "detail-muted"}>{note.text}</p>
        {note.isTranscript && <p className="detail-muted vm-caution">{TRANSCRIPT_CAUTION}</p>}
      </section>
    </DetailPane>
  );
}
