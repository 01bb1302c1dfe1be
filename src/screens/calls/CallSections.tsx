// The sections of one call's detail, top to bottom after its head. Each draws what detail-rules
// made of the call and hides itself when there is nothing to say.
import type { CSSProperties } from "react";
import type { CallDetailResponse } from "../../api/calls";
import { AudioPlayer, RecordingNone } from "../../ui/audio/AudioPlayer";
import { RECORDING_BARS } from "../../ui/audio/rules";
import { Icon } from "../../ui/icons";
import { detailFacts, recordingView, routeView, sentimentBar, summaryView } from "./detail-rules";
import { OutcomeBadge } from "./parts";
import { classificationTone } from "./rules";
import { SummaryLangPicker } from "./SummaryLang";

export function SummarySection({
  call,
  asking,
  onAsk,
}: {
  call: CallDetailResponse;
  asking: boolean;
  onAsk: () => void;
}) {
  const summary = summaryView(call);
  if (!summary) return null;
  return (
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
              <button type="button" className="btn btn-sm" disabled={asking} onClick={onAsk}>
                {asking ? "Asking…" : "Write it up"}
              </button>
              <SummaryLangPicker />
            </>
          )}
        </div>
      )}
    </section>
  );
}

export function RecordingSection({
  call,
  who,
  canDownload,
  downloading,
  load,
  onDownload,
}: {
  call: CallDetailResponse;
  /** The far end's name or number, for the player's words. */
  who: string;
  canDownload: boolean;
  downloading: boolean;
  load: () => Promise<Blob>;
  onDownload: () => void;
}) {
  const rec = recordingView(call, canDownload);
  if (!rec) return null;
  return (
    <section className="detail-section" aria-label="Recording">
      <h3>Recording</h3>
      {rec.kind === "player" ? (
        <>
          <AudioPlayer
            key={call.id}
            bars={RECORDING_BARS}
            label={`the recording of the call with ${who}`}
            knownLength={rec.seconds}
            load={load}
          />
          {rec.download && (
            <button
              type="button"
              className="btn btn-quiet btn-sm call-download"
              disabled={downloading}
              onClick={onDownload}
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
  );
}

export function SentimentSection({ call }: { call: CallDetailResponse }) {
  const curve = (call.sentiment_curve ?? []).filter((v) => Number.isFinite(v));
  if (!call.sentiment && curve.length === 0) return null;
  return (
    <section className="detail-section" aria-label="Sentiment">
      <h3>Sentiment</h3>
      {call.sentiment && (
        <p className={`calls-tone-${classificationTone(call.sentiment.tone)}`}>{call.sentiment.label}</p>
      )}
      {curve.length > 0 && <SentimentCurve values={curve} />}
    </section>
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

function Facts({ facts }: { facts: { label: string; value: string }[] }) {
  return (
    <dl className="call-facts">
      {facts.map((f, i) => (
        <div key={`${i}:${f.label}`}>
          <dt>{f.label}</dt>
          <dd>{f.value}</dd>
        </div>
      ))}
    </dl>
  );
}

export function FieldsSection({ call }: { call: CallDetailResponse }) {
  const fields = call.ai_fields ?? [];
  if (fields.length === 0 && !call.captured_by) return null;
  return (
    <section className="detail-section" aria-label="Extracted fields">
      <h3>Extracted fields</h3>
      {call.captured_by && <p className="detail-muted">{call.captured_by}</p>}
      <Facts facts={fields} />
    </section>
  );
}

export function DetailsSection({ call }: { call: CallDetailResponse }) {
  return (
    <section className="detail-section" aria-label="Details">
      <h3>Details</h3>
      <Facts facts={detailFacts(call)} />
    </section>
  );
}

export function RouteSection({ call }: { call: CallDetailResponse }) {
  const route = routeView(call);
  return (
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
  );
}

export function TranscriptSection({ call }: { call: CallDetailResponse }) {
  if (!call.transcript) return null;
  return (
    <section className="detail-section" aria-label="Transcript">
      <h3>Transcript</h3>
      <p className="detail-prose">{call.transcript}</p>
    </section>
  );
}
