import type { CallDetailResponse } from "../../api/calls";
import { openDial, openFor } from "../../app/frame";
import { Avatar } from "../../ui/avatar";
import { DetailHero } from "../../ui/detail-pane";
import { phone } from "../../ui/format";
import { Icon } from "../../ui/icons";
import type { FarEnd } from "./detail-rules";
import { CallGlyph, OutcomeBadge } from "./parts";
import { callLook, classificationTone } from "./rules";

/** Who, how the service classified the call, and what can be done about it. */
export function CallHead({
  call,
  far,
  mayMessage,
  offerAdd,
  onAdd,
  onFlag,
}: {
  call: CallDetailResponse;
  far: FarEnd;
  mayMessage: boolean;
  offerAdd: boolean;
  onAdd: () => void;
  onFlag: () => void;
}) {
  const c = call.classification;
  const callBack = call.call_back ?? null;
  const flagged = Boolean(call.flagged_at);
  return (
    <>
      <DetailHero
        art={far.named ? <Avatar name={far.title} size="lg" /> : <CallGlyph look={callLook(c)} size={24} />}
      >
        <p className={far.named ? "detail-title" : "detail-title mono"}>{far.title}</p>
        {far.named && far.number && <p className="detail-sub mono">{phone(far.number)}</p>}
        <p className="call-badges">
          <span className={c.arrow === "internal" ? "pill pill-info" : "pill"}>{c.direction_label}</span>
          <OutcomeBadge label={c.outcome_label} tone={classificationTone(c.outcome_tone)} />
        </p>
        {c.note && <p className="detail-sub">{c.note}</p>}
      </DetailHero>

      <div className="detail-actions">
        {callBack && call.can_call && (
          // The one primary action: calling back is what a missed or answered call most often wants.
          <button
            type="button"
            className="btn btn-primary btn-sm"
            title={`Ring your desk phone, then dial ${phone(callBack)}`}
            onClick={() => openDial({ dial: callBack, display: phone(callBack) })}
          >
            <Icon id="i-phone" size={14} />
            Call back
          </button>
        )}
        {callBack && mayMessage && (
          <button
            type="button"
            className="btn btn-sm"
            onClick={() => openFor({ area: "messages", mode: "messages", number: callBack }, "messages")}
          >
            <Icon id="i-message" size={14} />
            Message
          </button>
        )}
        {offerAdd && (
          <button type="button" className="btn btn-sm" onClick={onAdd}>
            <Icon id="i-user-plus" size={14} />
            Add contact
          </button>
        )}
        {(flagged || call.can_flag) && (
          // One button in both states, so focus comes back to it when the flag dialog closes.
          <button
            type="button"
            className={flagged ? "btn btn-sm call-flagged" : "btn btn-sm"}
            onClick={onFlag}
          >
            <Icon id="i-flag" size={14} />
            {flagged ? "Flagged" : "Flag for review"}
          </button>
        )}
      </div>
    </>
  );
}
