import type { ContactActivity } from "../../api/contacts";
import { phone } from "../../ui/format";
import { Icon } from "../../ui/icons";
import { activityKind, activityLabel, type ContactDetail, type ShownNumber } from "./rules";

const RING_TITLE = "Ring my desk phone and call this number";

/** Each number with its label; a button that rings the desk phone for those who may call. */
export function CardNumbers({
  numbers,
  onRing,
}: {
  numbers: ShownNumber[];
  onRing: ((number: string) => void) | null;
}) {
  if (numbers.length === 0) return null;
  return (
    <section className="detail-section" aria-label="Phone numbers">
      <h3>Phone numbers</h3>
      <ul className="ct-numbers">
        {numbers.map((n, i) => (
          <li key={`${i}-${n.value}`}>
            {onRing ? (
              <button
                type="button"
                className="ct-number is-button"
                title={RING_TITLE}
                aria-label={`${RING_TITLE}: ${phone(n.value)}, ${n.label}`}
                onClick={() => onRing(n.value)}
              >
                <span className="mono">{phone(n.value)}</span>
                <span className={i === 0 ? "pill pill-accent" : "pill"}>{n.label}</span>
                <Icon id="i-phone" size={14} className="ct-number-glyph" />
              </button>
            ) : (
              <span className="ct-number">
                <span className="mono">{phone(n.value)}</span>
                <span className={i === 0 ? "pill pill-accent" : "pill"}>{n.label}</span>
              </span>
            )}
          </li>
        ))}
      </ul>
    </section>
  );
}

/** The facts, the tags and who sees the contact. */
export function CardFacts({ detail }: { detail: ContactDetail }) {
  return (
    <>
      {detail.facts.length > 0 && (
        <section className="detail-section" aria-label="Details">
          <h3>Details</h3>
          <dl className="ct-facts">
            {detail.facts.map((f) => (
              <div key={f.label} className="ct-fact">
                <dt>{f.label}</dt>
                <dd className={f.multiline ? "detail-prose" : undefined}>{f.value}</dd>
              </div>
            ))}
          </dl>
        </section>
      )}
      {detail.tags.length > 0 && (
        <section className="detail-section" aria-label="Tags">
          <h3>Tags</h3>
          <ul className="ct-tags">
            {detail.tags.map((t) => (
              <li key={t} className="pill">
                {t}
              </li>
            ))}
          </ul>
        </section>
      )}
      {detail.whoSees && (
        <p className="detail-muted ct-who-sees">
          <Icon id={detail.privateToMe ? "i-lock" : "i-people"} size={14} />
          {detail.whoSees}
        </p>
      )}
    </>
  );
}

/** The service's last few calls and texts with this contact; nothing when there are none. */
export function RecentActivity({ items }: { items: ContactActivity[] | null }) {
  if (!items || items.length === 0) return null;
  return (
    <section className="detail-section" aria-label="Recent activity">
      <h3>Recent activity</h3>
      <ul className="ct-activity">
        {items.map((a, i) => (
          <li key={i}>
            <span className="pill">{activityLabel(a.direction)}</span>
            <span>{activityKind(a.kind)}</span>
            <span className="detail-muted">{a.at}</span>
          </li>
        ))}
      </ul>
      <p className="detail-muted">Calls and texts with this contact&apos;s numbers.</p>
    </section>
  );
}
