import type { ForwardingResponse } from "../../api/forwarding";
import { Icon, type IconId } from "../../ui/icons";
import { chosenDestination, review } from "./rules";
import type { PickState } from "./PickStep";

const FACT_ICON: Record<string, IconId> = {
  "Texts still arrive here": "i-message",
  "Faxes still arrive on the fax line": "i-fax",
  "Voicemail is not taken while this is on": "i-voicemail",
  "Business hours are ignored until it is off": "i-clock",
};

interface ReviewProps {
  answer: ForwardingResponse;
  pick: PickState;
  busy: boolean;
  onBack: () => void;
  onConfirm: () => void;
}

/** Read back before anything is sent: nobody in the building will notice a mistake here. */
export function ReviewStep({ answer, pick, busy, onBack, onConfirm }: ReviewProps) {
  const chosen = chosenDestination(pick.choice, answer.destinations);
  const r = review(chosen, pick.end?.until ?? "", answer.numbers);
  return (
    <section className="card fwd-step" aria-labelledby="fwd-review-title">
      <div className="card-head">
        <div className="fwd-head-text">
          <h2 id="fwd-review-title" className="card-title">
            Read this back
          </h2>
          <p className="fwd-sub">Nobody in the building can tell the phones are pointed elsewhere.</p>
        </div>
      </div>
      <div className="card-body fwd-review">
        <p className="fwd-review-head">{r.headline}</p>
        <p className="fwd-review-line">{r.line}</p>
        <ul className="fwd-facts">
          {r.facts.map((f) => (
            <li key={f}>
              <Icon id={FACT_ICON[f] ?? "i-info"} size={16} />
              {f}
            </li>
          ))}
        </ul>
      </div>
      <div className="card-foot fwd-review-foot">
        <p className="fwd-bill">Forwarded minutes bill as outbound calls.</p>
        <span className="fwd-foot-buttons">
          <button type="button" className="btn" disabled={busy} onClick={onBack}>
            Back
          </button>
          <button type="button" className="btn btn-primary" disabled={busy} onClick={onConfirm}>
            {busy ? "Turning on…" : "Turn forwarding on"}
          </button>
        </span>
      </div>
    </section>
  );
}
