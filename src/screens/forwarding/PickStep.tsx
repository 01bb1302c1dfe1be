import { useEffect, useState } from "react";
import type { ForwardingResponse } from "../../api/forwarding";
import { phone } from "../../ui/format";
import { Icon } from "../../ui/icons";
import { useEvery } from "../../ui/kit/timers";
import {
  chosenDestination,
  END_PASSED,
  endOffered,
  endTimes,
  reviewReady,
  type Choice,
  type EndTime,
} from "./rules";

/** How often the offered ends are worked out again while the step is open. */
const CLOCK_MS = 10_000;

export interface PickState {
  choice: Choice;
  end: EndTime | null;
  /** Why no end is chosen any more. */
  endNote: string | null;
}

interface PickProps {
  answer: ForwardingResponse;
  pick: PickState;
  setPick: (change: (p: PickState) => PickState) => void;
  onBack: () => void;
  onReview: () => void;
}

/** Where calls go, until when, and which numbers that covers. */
export function PickStep({ answer, pick, setPick, onBack, onReview }: PickProps) {
  const [now, setNow] = useState(() => Date.now());
  useEvery(() => setNow(Date.now()), CLOCK_MS);
  const offered = endTimes(now);
  const offeredKey = offered.map((o) => o.until).join();

  // An end that has come, or is too close to review, is never swapped for "I turn it off" behind the
  // person's back: the choice is emptied and they are told.
  const { end } = pick;
  useEffect(() => {
    if (end && !endOffered(end, offered)) setPick((p) => ({ ...p, end: null, endNote: END_PASSED }));
    // `offeredKey` stands for `offered`, which is new on every draw.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [end, offeredKey, setPick]);

  const saved = answer.destinations;
  const chosen = chosenDestination(pick.choice, saved);
  const forwardable = answer.numbers.filter((n) => n.forwardable);
  const kept = answer.numbers.filter((n) => !n.forwardable);

  return (
    <section className="card fwd-step" aria-labelledby="fwd-pick-title">
      <div className="card-head">
        <h2 id="fwd-pick-title" className="card-title">
          Send calls to
        </h2>
      </div>
      <div className="card-body fwd-pick">
        {saved.length > 0 && (
          <div className="fwd-radios" role="radiogroup" aria-label="Saved destinations">
            {saved.map((d) => (
              <label key={d.id} className="fwd-radio">
                <input
                  type="radio"
                  name="fwd-destination"
                  checked={pick.choice.savedId === d.id}
                  onChange={() => setPick((p) => ({ ...p, choice: { typed: "", savedId: d.id } }))}
                />
                <span className="fwd-dest-text">
                  <span className="fwd-dest-name">{d.name}</span>
                  <span className="fwd-dest-number">{phone(d.e164)}</span>
                </span>
              </label>
            ))}
          </div>
        )}
        <label className="field">
          <span className="field-label">{saved.length > 0 ? "Or another number" : "Number"}</span>
          <input
            className="input fwd-number"
            value={pick.choice.savedId === null ? pick.choice.typed : ""}
            placeholder="(239) 555-0100"
            inputMode="tel"
            maxLength={40}
            onChange={(e) => {
              const typed = e.target.value;
              setPick((p) => ({ ...p, choice: { typed, savedId: null } }));
            }}
          />
        </label>
        <div className="field">
          <span className="field-label" id="fwd-until-label">
            Until
          </span>
          <div className="segmented fwd-until" role="radiogroup" aria-labelledby="fwd-until-label">
            {offered.map((o) => (
              <button
                key={o.label}
                type="button"
                role="radio"
                aria-checked={pick.end?.until === o.until}
                onClick={() => setPick((p) => ({ ...p, end: o, endNote: null }))}
              >
                {o.label}
              </button>
            ))}
          </div>
          {pick.endNote ? (
            <p className="field-error" role="alert">
              {pick.endNote}
            </p>
          ) : (
            <p className="field-help">
              An end time is safer: forwarding nobody remembers is a missed Monday.
            </p>
          )}
        </div>
        <div className="field">
          <span className="field-label">Numbers forwarded</span>
          <ul className="fwd-numbers">
            {forwardable.map((n) => (
              <li key={n.e164} className="fwd-numrow">
                <Icon id="i-check" size={16} className="fwd-yes" />
                <span className="fwd-numtext">
                  <span>{phone(n.e164)}</span>
                  {n.label && <span className="fwd-numlabel">{n.label}</span>}
                </span>
              </li>
            ))}
            {kept.map((n) => (
              <li key={n.e164} className="fwd-numrow fwd-kept">
                <Icon id="i-close" size={16} className="fwd-no" />
                <span className="fwd-numtext">
                  <span className="sr-only">Not forwarded: </span>
                  <span className="fwd-dim">{phone(n.e164)}</span>
                  {n.label && <span className="fwd-numlabel">{n.label}</span>}
                  {n.why_not && <span className="fwd-why">{n.why_not}</span>}
                </span>
              </li>
            ))}
          </ul>
        </div>
      </div>
      <div className="card-foot">
        <button type="button" className="btn" onClick={onBack}>
          Back
        </button>
        <button
          type="button"
          className="btn btn-primary"
          disabled={!reviewReady(chosen.to, pick.end)}
          onClick={onReview}
        >
          Review
        </button>
      </div>
    </section>
  );
}
