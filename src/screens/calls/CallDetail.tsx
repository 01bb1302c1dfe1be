import { useCallback, useEffect, useRef, useState, type CSSProperties, type ReactNode } from "react";
import {
  askWriteup,
  clearFlag,
  flagCall,
  getCall,
  getRecording,
  type CallDetailResponse,
} from "../../api/calls";
import { sentenceOf } from "../../api/client";
import { getContacts } from "../../api/contacts";
import { openDial, openFor } from "../../app/frame";
import { modalOpen } from "../../ui/modal";
import { PREF_KEYS, usePref } from "../../ui/prefs";
import { useSession } from "../../app/session";
import { AudioPlayer, RecordingNone } from "../../ui/audio/AudioPlayer";
import { recordingFileName } from "../../ui/audio/download";
import { RECORDING_BARS } from "../../ui/audio/rules";
import { Avatar } from "../../ui/avatar";
import { DetailHero, DetailPane } from "../../ui/detail-pane";
import { ContactForm } from "../../app/contact-form/ContactForm";
import { fileSafe, saveBlob } from "../../ui/files";
import { phone, plainClassification } from "../../ui/format";
import { Icon } from "../../ui/icons";
import { Skeleton } from "../../ui/states";
import {
  bookLookupWanted,
  detailFacts,
  farEnd,
  foundInBook,
  lastTen,
  offerAddContact,
  recordingView,
  routeView,
  sentimentBar,
  summaryView,
  writeupPending,
} from "./detail-rules";
import { FlagDialog } from "./FlagDialog";
import { CallGlyph, OutcomeBadge } from "./parts";
import {
  callLook,
  classificationTone,
  LANG_CODES,
  saveSummaryLang,
  SUMMARY_LANGS,
  type SummaryLang,
} from "./rules";

const LOAD_FALLBACK = "That call could not be loaded.";
const ACTION_FALLBACK = "That did not work.";
const DOWNLOAD_FALLBACK = "The recording could not be downloaded.";
export const WRITEUP_POLL_MS = 10_000;

export interface CallDetailProps {
  id: string;
  /** A pane beside the list, or the whole screen in place of it. */
  mode: "pane" | "page";
  canDownload: boolean;
  /** The window is under 640 px: the contact form opens in its compact form. */
  compact: boolean;
  onClose: () => void;
  /** The flag or the write-up changed: the list re-reads its counts and marks. */
  onChanged: () => void;
  onContactSaved: () => void;
}

/** One call: who, how the service classified it, its actions, summary, recording, facts and route. */
export function CallDetail({
  id,
  mode,
  canDownload,
  compact,
  onClose,
  onChanged,
  onContactSaved,
}: CallDetailProps) {
  const session = useSession();
  const { client, tenantId: tenant } = session;

  const [call, setCall] = useState<CallDetailResponse | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [ok, setOk] = useState<string | null>(null);
  const [err, setErr] = useState<string | null>(null);
  const [inBook, setInBook] = useState<boolean | null>(null);
  const [flagging, setFlagging] = useState(false);
  const [flagBusy, setFlagBusy] = useState(false);
  const [asking, setAsking] = useState(false);
  const [downloading, setDownloading] = useState(false);
  const [addingContact, setAddingContact] = useState(false);
  const [lang] = usePref<SummaryLang>(PREF_KEYS.summaryLang, LANG_CODES, "en");

  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const load = useCallback(
    async (quiet: boolean) => {
      if (!tenant) return;
      try {
        const answer = await getCall(client, tenant, id);
        if (!alive.current) return;
        setCall({ ...answer, classification: plainClassification(answer.classification) });
        setLoadError(null);
      } catch (e) {
        // Later reads are quiet: the content stays and only the connection indicator moves.
        if (alive.current && !quiet) setLoadError(sentenceOf(e, LOAD_FALLBACK));
      }
    },
    [client, tenant, id],
  );

  useEffect(() => {
    void load(false);
  }, [load]);

  // A write-up under way: look again every 10 s until it is written or has failed.
  const pending = call ? writeupPending(call) : false;
  useEffect(() => {
    if (!pending) return;
    const timer = setInterval(() => void load(true), WRITEUP_POLL_MS);
    return () => clearInterval(timer);
  }, [pending, load]);

  // Escape closes the call, unless a dialog above it takes the key first.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape" || e.defaultPrevented || modalOpen()) return;
      onClose();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [onClose]);

  const far = call ? farEnd(call) : null;
  const mayLookUp = far ? bookLookupWanted(far.number, session.can) : false;
  const farNumber = far?.number ?? "";
  const farNamed = far?.named ?? false;
  useEffect(() => {
    if (!tenant || !farNumber) return;
    if (!mayLookUp) return;
    let live = true;
    // Quiet: a failed lookup is never shown; the call's own name then decides.
    getContacts(client, tenant, { q: lastTen(farNumber) })
      .then((answer) => live && setInBook(foundInBook(answer?.contacts ?? [], farNumber)))
      .catch(() => live && setInBook(farNamed));
    return () => {
      live = false;
    };
  }, [client, tenant, farNumber, farNamed, mayLookUp]);

  const shell = (body: ReactNode) => (
    <DetailPane
      mode={mode}
      title="Call"
      backLabel="Back to calls"
      closeLabel="Close the call"
      onClose={onClose}
    >
      {body}
    </DetailPane>
  );

  if (!call || !far) {
    if (loadError)
      return shell(
        <p className="note note-err" role="alert">
          <Icon id="i-alert" size={14} />
          {loadError}
        </p>,
      );
    return shell(<Skeleton rows={4} label="Loading the call" />);
  }

  const c = call.classification;
  const look = callLook(c);
  const shownNumber = phone(far.number);
  const callBack = call.call_back ?? null;
  const summary = summaryView(call);
  const rec = recordingView(call, canDownload);
  const route = routeView(call);
  const curve = (call.sentiment_curve ?? []).filter((v) => Number.isFinite(v));
  const flagged = Boolean(call.flagged_at);

  const afterAction = (answer: { message?: string | null } | null | undefined, fallback = "Done.") => {
    setOk(answer?.message?.trim() || fallback);
    setErr(null);
    void load(true);
    onChanged();
  };

  const saveFlag = async (note: string) => {
    if (!tenant) return;
    setFlagBusy(true);
    try {
      const answer = await flagCall(client, tenant, call.id, note.trim());
      if (!alive.current) return;
      setFlagging(false);
      afterAction(answer);
    } catch (e) {
      if (alive.current) setErr(sentenceOf(e, ACTION_FALLBACK));
    } finally {
      if (alive.current) setFlagBusy(false);
    }
  };

  const removeFlag = async () => {
    if (!tenant) return;
    setFlagBusy(true);
    try {
      const answer = await clearFlag(client, tenant, call.id);
      if (!alive.current) return;
      setFlagging(false);
      setCall((cur) => (cur ? { ...cur, flag_note: null } : cur));
      afterAction(answer);
    } catch (e) {
      if (alive.current) setErr(sentenceOf(e, ACTION_FALLBACK));
    } finally {
      if (alive.current) setFlagBusy(false);
    }
  };

  const writeUp = async () => {
    if (!tenant) return;
    setAsking(true);
    try {
      const answer = await askWriteup(client, tenant, call.id, lang);
      if (alive.current) afterAction(answer);
    } catch (e) {
      if (alive.current) {
        setErr(sentenceOf(e, ACTION_FALLBACK));
        setOk(null);
      }
    } finally {
      if (alive.current) setAsking(false);
    }
  };

  const download = async () => {
    if (!tenant) return;
    setDownloading(true);
    setErr(null);
    try {
      const bytes = await getRecording(client, tenant, call.id);
      saveBlob(bytes, recordingFileName([fileSafe(far.title)], call.started_at, bytes.type));
    } catch (e) {
      if (alive.current) setErr(sentenceOf(e, DOWNLOAD_FALLBACK));
    } finally {
      if (alive.current) setDownloading(false);
    }
  };

  return shell(
    <>
      <DetailHero
        art={far.named ? <Avatar name={far.title} size="lg" /> : <CallGlyph look={look} size={24} />}
      >
        <p className={far.named ? "detail-title" : "detail-title mono"}>{far.title}</p>
        {far.named && far.number && <p className="detail-sub mono">{shownNumber}</p>}
        <p className="call-badges">
          <span className={c.arrow === "internal" ? "pill pill-info" : "pill"}>{c.direction_label}</span>
          <OutcomeBadge label={c.outcome_label} tone={classificationTone(c.outcome_tone)} />
        </p>
        {c.note && <p className="detail-sub">{c.note}</p>}
      </DetailHero>

      <div className="detail-actions">
        {callBack && call.can_call && (
          <button
            type="button"
            className="btn btn-sm"
            title={`Ring your desk phone, then dial ${phone(callBack)}`}
            onClick={() => openDial({ dial: callBack, display: phone(callBack) })}
          >
            <Icon id="i-phone" size={14} />
            Call back
          </button>
        )}
        {callBack && session.can("messages.view") && (
          <button
            type="button"
            className="btn btn-sm"
            onClick={() => openFor({ area: "messages", mode: "messages", number: callBack }, "messages")}
          >
            <Icon id="i-message" size={14} />
            Message
          </button>
        )}
        {offerAddContact(inBook, far.number, session.can) && (
          <button type="button" className="btn btn-sm" onClick={() => setAddingContact(true)}>
            <Icon id="i-user-plus" size={14} />
            Add contact
          </button>
        )}
        {(flagged || call.can_flag) && (
          // One button in both states, so focus comes back to it when the flag dialog closes.
          <button
            type="button"
            className={flagged ? "btn btn-sm call-flagged" : "btn btn-primary btn-sm"}
            onClick={() => setFlagging(true)}
          >
            <Icon id="i-flag" size={14} />
            {flagged ? "Flagged" : "Flag for review"}
          </button>
        )}
      </div>

      {err && (
        <p className="note note-err" role="alert">
          <Icon id="i-alert" size={14} />
          {err}
        </p>
      )}
      {ok && (
        <p className="note note-ok" role="status">
          <Icon id="i-check-circle" size={14} />
          {ok}
        </p>
      )}

      {summary && (
        <section className="detail-section" aria-labelledby={`call-${call.id}-summary`}>
          <h3 id={`call-${call.id}-summary`}>
            <Icon id="i-spark" size={14} />
            AI summary
          </h3>
          {summary.kind === "summary" && (
            <>
              <p className="detail-prose">{summary.text}</p>
              {summary.items.length > 0 && (
                <ul className="call-items">
                  {summary.items.map((item, i) => (
                    <li key={i}>{item}</li>
                  ))}
                </ul>
              )}
            </>
          )}
          {summary.kind === "writing" && (
            <p className="detail-muted">Writing it up. It takes about as long as the call did.</p>
          )}
          {summary.kind === "ask" && (
            <div className="call-writeup">
              <p className="detail-muted">{summary.line}</p>
              {summary.canAsk && (
                <>
                  <button
                    type="button"
                    className="btn btn-sm"
                    disabled={asking}
                    onClick={() => void writeUp()}
                  >
                    {asking ? "Asking…" : "Write it up"}
                  </button>
                  <label className="calls-lang">
                    <span>Summaries in</span>
                    <select
                      className="input input-sm"
                      value={lang}
                      onChange={(e) => saveSummaryLang(e.target.value)}
                    >
                      {SUMMARY_LANGS.map((l) => (
                        <option key={l.code} value={l.code}>
                          {l.label}
                        </option>
                      ))}
                    </select>
                  </label>
                </>
              )}
            </div>
          )}
        </section>
      )}

      {rec && (
        <section className="detail-section" aria-label="Recording">
          <h3>Recording</h3>
          {rec.kind === "player" ? (
            <>
              <AudioPlayer
                key={call.id}
                bars={RECORDING_BARS}
                label={`the recording of the call with ${far.title}`}
                knownLength={rec.seconds}
                load={() => getRecording(client, tenant ?? "", call.id)}
              />
              {rec.download && (
                <button
                  type="button"
                  className="btn btn-quiet btn-sm call-download"
                  disabled={downloading}
                  onClick={() => void download()}
                >
                  <Icon id="i-download" size={14} />
                  {downloading ? "Downloading…" : "Download"}
                </button>
              )}
            </>
          ) : (
            <RecordingNone title={rec.title} detail={rec.detail} />
          )}
        </section>
      )}

      {(call.sentiment || curve.length > 0) && (
        <section className="detail-section" aria-label="Sentiment">
          <h3>Sentiment</h3>
          {call.sentiment && (
            <p className={`calls-tone-${classificationTone(call.sentiment.tone)}`}>{call.sentiment.label}</p>
          )}
          {curve.length > 0 && <SentimentCurve values={curve} />}
        </section>
      )}

      {((call.ai_fields?.length ?? 0) > 0 || call.captured_by) && (
        <section className="detail-section" aria-label="Extracted fields">
          <h3>Extracted fields</h3>
          {call.captured_by && <p className="detail-muted">{call.captured_by}</p>}
          <dl className="call-facts">
            {(call.ai_fields ?? []).map((f, i) => (
              <div key={i}>
                <dt>{f.label}</dt>
                <dd>{f.value}</dd>
              </div>
            ))}
          </dl>
        </section>
      )}

      <section className="detail-section" aria-label="Details">
        <h3>Details</h3>
        <dl className="call-facts">
          {detailFacts(call).map((f) => (
            <div key={f.label}>
              <dt>{f.label}</dt>
              <dd>{f.value}</dd>
            </div>
          ))}
        </dl>
      </section>

      <section className="detail-section" aria-label="What happened">
        <h3>What happened</h3>
        {route.kind === "line" ? (
          <p className="detail-muted">{route.text}</p>
        ) : (
          <ol className="call-route">
            {route.stops.map(({ stop, badge }, i) => (
              <li key={i}>
                <span className="call-stop-title">{stop.title}</span>
                {stop.detail && <span className="detail-muted">{stop.detail}</span>}
                <OutcomeBadge label={badge.label} tone={badge.tone} />
              </li>
            ))}
          </ol>
        )}
      </section>

      {call.transcript && (
        <section className="detail-section" aria-label="Transcript">
          <h3>Transcript</h3>
          <p className="detail-prose">{call.transcript}</p>
        </section>
      )}

      {flagging && (
        <FlagDialog
          flagged={flagged}
          initialNote={call.flag_note ?? ""}
          busy={flagBusy}
          error={err}
          onFlag={(note) => void saveFlag(note)}
          onClear={() => void removeFlag()}
          onClose={() => {
            setFlagging(false);
            setErr(null);
          }}
        />
      )}

      {addingContact && (
        <ContactForm
          compact={compact}
          initialNumber={far.number}
          onCancel={() => setAddingContact(false)}
          onDone={(said) => {
            setAddingContact(false);
            setOk(said || "Done.");
            setErr(null);
            setInBook(true);
            void load(true);
            onContactSaved();
          }}
        />
      )}
    </>,
  );
}

/** One bar per reading from the start of the call to its end, standing on the bottom of a 40-unit box. */
function SentimentCurve({ values }: { values: number[] }) {
  const width = values.length * 10;
  return (
    <figure className="call-curve" style={{ "--points": values.length } as CSSProperties}>
      <svg
        viewBox={`0 0 ${width} 40`}
        preserveAspectRatio="none"
        role="img"
        aria-label={`Sentiment across the call, ${values.length} points`}
      >
        {values.map((v, i) => {
          const bar = sentimentBar(v);
          return (
            <rect
              key={i}
              x={i * 10 + 1}
              y={40 - bar.height}
              width={8}
              height={bar.height}
              rx={1.5}
              className={`curve-bar calls-fill-${bar.tone}`}
            />
          );
        })}
      </svg>
      <figcaption className="call-curve-ends">
        <span>Call start</span>
        <span>Call end</span>
      </figcaption>
    </figure>
  );
}
