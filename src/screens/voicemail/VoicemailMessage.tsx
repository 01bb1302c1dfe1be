import { useState } from "react";
import type { VoicemailRow } from "../../api/voicemail";
import { longWhen } from "../../ui/format";
import { AudioPlayer, RecordingNone } from "../../ui/audio/AudioPlayer";
import { VOICEMAIL_BARS } from "../../ui/audio/rules";
import { Avatar } from "../../ui/avatar";
import { DetailHero, DetailPane } from "../../ui/detail-pane";
import { duration, phone } from "../../ui/format";
import { Icon } from "../../ui/icons";
import { callerLabel, isNamedMessage, mailboxLabel, TRANSCRIPT_CAUTION, transcriptNote } from "./rules";

export interface MessageActions {
  load: (id: string) => Promise<Blob>;
  /** Playback really started: the quiet mark that says somebody listened. */
  played: (id: string) => void;
  mark: (id: string, heard: boolean) => void;
  download: (row: VoicemailRow) => Promise<void>;
  remove: (row: VoicemailRow) => Promise<void>;
}

/** One message: who left it, the player (made afresh per message), its actions and its transcript. */
export function VoicemailMessage({
  row,
  mode,
  business,
  actions,
  onClose,
}: {
  row: VoicemailRow;
  mode: "pane" | "page";
  business: boolean;
  actions: MessageActions;
  onClose: () => void;
}) {
  const [downloading, setDownloading] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [deleting, setDeleting] = useState(false);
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
            onClick={() => {
              setDownloading(true);
              void actions.download(row).finally(() => setDownloading(false));
            }}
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
                onClick={() => {
                  setDeleting(true);
                  void actions.remove(row).finally(() => {
                    setDeleting(false);
                    setConfirming(false);
                  });
                }}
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

      <section className="detail-section" aria-label="Transcript">
        <h3>Transcript</h3>
        <p className={note.isTranscript ? "detail-prose" : "detail-muted"}>{note.text}</p>
        {note.isTranscript && <p className="detail-muted vm-caution">{TRANSCRIPT_CAUTION}</p>}
      </section>
    </DetailPane>
  );
}
