import type { CallDetailResponse } from "../../api/calls";
import { ContactForm } from "../../app/contact-form/ContactForm";
import { useSession } from "../../app/session";
import { DetailPane } from "../../ui/detail-pane";
import { Notes } from "../../ui/kit/Notes";
import type { Load } from "../../ui/kit/load";
import { useEscape } from "../../ui/modal";
import { ErrorNote, Skeleton } from "../../ui/states";
import { CallHead } from "./CallHead";
import {
  DetailsSection,
  FieldsSection,
  RecordingSection,
  RouteSection,
  SentimentSection,
  SummarySection,
  TranscriptSection,
} from "./CallSections";
import { FlagDialog } from "./FlagDialog";
import { useCallDetailActions, useCallLoad, type CallDetailEvents } from "./useCallDetail";

export interface CallDetailProps extends CallDetailEvents {
  id: string;
  /** A pane beside the list, or the whole screen in place of it. */
  mode: "pane" | "page";
  canDownload: boolean;
  /** The window is under 640 px: the contact form opens in its compact form. */
  compact: boolean;
  onClose: () => void;
}

/** One call: who, how the service classified it, its actions, summary, recording, facts and route. */
export function CallDetail({ id, mode, canDownload, compact, onClose, ...events }: CallDetailProps) {
  const load = useCallLoad(id);
  // Escape closes the call, unless a menu or dialog over it is open: that one takes the key.
  useEscape(onClose);

  return (
    <DetailPane
      mode={mode}
      title="Call"
      backLabel="Back to calls"
      closeLabel="Close the call"
      onClose={onClose}
    >
      {load.data ? (
        <CallBody load={load} call={load.data} canDownload={canDownload} compact={compact} events={events} />
      ) : load.error ? (
        <ErrorNote message={load.error} retry={() => void load.reload()} />
      ) : (
        <Skeleton rows={4} label="Loading the call" />
      )}
    </DetailPane>
  );
}

function CallBody({
  load,
  call,
  canDownload,
  compact,
  events,
}: {
  load: Load<CallDetailResponse>;
  call: CallDetailResponse;
  canDownload: boolean;
  compact: boolean;
  events: CallDetailEvents;
}) {
  const session = useSession();
  const a = useCallDetailActions(load, call, events);
  return (
    <>
      <CallHead
        call={call}
        far={a.far}
        mayMessage={session.can("messages.view")}
        offerAdd={a.offerAdd}
        onAdd={a.contact.show}
        onFlag={a.flag.show}
      />
      <Notes ok={a.notes.ok} err={a.notes.err} />

      <SummarySection call={call} asking={a.notes.busy("writeup")} onAsk={() => void a.writeUp()} />
      <RecordingSection
        call={call}
        who={a.far.title}
        canDownload={canDownload}
        downloading={a.notes.busy("download")}
        load={a.recording}
        onDownload={a.download}
      />
      <SentimentSection call={call} />
      <FieldsSection call={call} />
      <DetailsSection call={call} />
      <RouteSection call={call} />
      <TranscriptSection call={call} />

      {a.flag.open && (
        <FlagDialog
          flagged={Boolean(call.flagged_at)}
          initialNote={call.flag_note ?? ""}
          onFlag={a.flag.send}
          onClear={a.flag.clear}
          onDone={a.flag.done}
          onClose={a.flag.close}
        />
      )}
      {a.contact.open && (
        <ContactForm
          compact={compact}
          initialNumber={a.far.number}
          onCancel={a.contact.close}
          onDone={a.contact.saved}
        />
      )}
    </>
  );
}
