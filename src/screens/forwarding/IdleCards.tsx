import { useState, type FormEvent } from "react";
import {
  addDestination,
  removeDestination,
  stopForwarding,
  type ForwardingDestination,
  type ForwardingResponse,
} from "../../api/forwarding";
import { phone } from "../../ui/format";
import { Icon, type IconId } from "../../ui/icons";
import { useUnsavedChanges } from "../../ui/unsaved";
import { destinationSavable, nowCard, type BadgeTone } from "./rules";
import type { ForwardingArea } from "./useForwardingArea";

const PILL: Record<BadgeTone, string> = {
  neutral: "pill",
  info: "pill pill-info",
  warn: "pill pill-warn",
  ok: "pill pill-ok",
};
const GLYPH: Record<ReturnType<typeof nowCard>["phase"], IconId> = {
  off: "i-phone",
  turning_on: "i-refresh",
  unconfirmed: "i-alert",
  on: "i-forward",
};

/** Where calls go now, with the way to change it. */
export function NowCard({
  answer,
  area,
  onPick,
}: {
  answer: ForwardingResponse;
  area: ForwardingArea;
  onPick: () => void;
}) {
  const card = nowCard(answer, Date.now());
  const { act, write, client, tenant } = area;
  const stopping = act.busy("stop");
  return (
    <section className={`card fwd-now fwd-now-${card.phase}`} aria-labelledby="fwd-now-title">
      <div className="fwd-now-main">
        <span className="fwd-glyph" aria-hidden="true">
          <Icon id={GLYPH[card.phase]} size={20} />
        </span>
        <div className="fwd-now-text">
          <div className="fwd-now-head">
            <h2 id="fwd-now-title" className="fwd-now-title">
              {card.title}
            </h2>
            <span className={PILL[card.tone]}>{card.badge}</span>
          </div>
          <p className="fwd-now-line">
            {card.line.map((s, i) =>
              s.strong ? <strong key={i}>{s.text}</strong> : <span key={i}>{s.text}</span>,
            )}
          </p>
        </div>
      </div>
      {answer.can_change && (
        <div className="fwd-now-actions">
          {card.phase === "off" ? (
            <button type="button" className="btn btn-primary" onClick={onPick}>
              <Icon id="i-forward" size={16} />
              Forward all calls
            </button>
          ) : (
            <>
              <button type="button" className="btn" onClick={onPick}>
                Send somewhere else
              </button>
              <button
                type="button"
                className="btn btn-primary"
                disabled={stopping}
                onClick={() => void write(() => stopForwarding(client, tenant), "stop")}
              >
                {stopping ? "Turning off…" : "Turn off"}
              </button>
            </>
          )}
        </div>
      )}
    </section>
  );
}

/** The destinations saved beforehand, so nobody types a number in an emergency. */
export function SavedCard({
  answer,
  area,
  onUse,
}: {
  answer: ForwardingResponse;
  area: ForwardingArea;
  onUse: (d: ForwardingDestination) => void;
}) {
  const [adding, setAdding] = useState(false);
  const saved = answer.destinations;
  return (
    <section className="card fwd-saved" aria-labelledby="fwd-saved-title">
      <div className="card-head">
        <div className="fwd-head-text">
          <h2 id="fwd-saved-title" className="card-title">
            Saved destinations
          </h2>
          <p className="fwd-sub">Save them now, not in an emergency.</p>
        </div>
        {answer.can_change && !adding && (
          <button type="button" className="btn btn-sm" onClick={() => setAdding(true)}>
            <Icon id="i-plus" size={14} />
            Add
          </button>
        )}
      </div>
      {adding && <AddDestination area={area} onClose={() => setAdding(false)} />}
      {saved.length === 0 && !adding ? (
        <div className="fwd-none">
          <p className="fwd-none-title">Nothing saved yet</p>
          <p className="fwd-sub">An answering service or a manager’s cell.</p>
        </div>
      ) : (
        <ul className="fwd-dests">
          {saved.map((d) => (
            <SavedRow key={d.id} d={d} area={area} canChange={answer.can_change} onUse={onUse} />
          ))}
        </ul>
      )}
    </section>
  );
}

function SavedRow({
  d,
  area,
  canChange,
  onUse,
}: {
  d: ForwardingDestination;
  area: ForwardingArea;
  canChange: boolean;
  onUse: (d: ForwardingDestination) => void;
}) {
  const { act, write, client, tenant } = area;
  const key = `remove:${d.id}`;
  return (
    <li className="fwd-dest">
      <span className="fwd-dest-text">
        <span className="fwd-dest-name">{d.name}</span>
        <span className="fwd-dest-number">{phone(d.e164)}</span>
      </span>
      {canChange && (
        <span className="fwd-dest-actions">
          <button type="button" className="btn btn-sm" aria-label={`Use ${d.name}`} onClick={() => onUse(d)}>
            Use
          </button>
          <button
            type="button"
            className="btn btn-sm btn-quiet btn-icon"
            title="Remove"
            aria-label={`Remove ${d.name}`}
            disabled={act.busy(key)}
            onClick={() => void write(() => removeDestination(client, tenant, d.id), key)}
          >
            <Icon id="i-trash" size={14} />
          </button>
        </span>
      )}
    </li>
  );
}

/** The two fields are emptied and closed only once the service has the destination. */
function AddDestination({ area, onClose }: { area: ForwardingArea; onClose: () => void }) {
  const [name, setName] = useState("");
  const [number, setNumber] = useState("");
  const { act, write, client, tenant } = area;
  const busy = act.busy("add");
  useUnsavedChanges(name.trim() !== "" || number.trim() !== "");
  const save = (e: FormEvent) => {
    e.preventDefault();
    if (!destinationSavable(name, number, busy)) return;
    void write(() => addDestination(client, tenant, { name, number }), "add", onClose);
  };
  return (
    <form className="fwd-add" onSubmit={save} aria-label="Add a destination">
      <label className="field">
        <span className="field-label">Name</span>
        <input
          className="input"
          value={name}
          placeholder="Answering service"
          maxLength={60}
          autoFocus
          onChange={(e) => setName(e.target.value)}
        />
      </label>
      <label className="field">
        <span className="field-label">Number</span>
        <input
          className="input"
          value={number}
          placeholder="(239) 555-0100"
          inputMode="tel"
          maxLength={40}
          onChange={(e) => setNumber(e.target.value)}
        />
      </label>
      <div className="fwd-add-foot">
        <button type="button" className="btn" onClick={onClose}>
          Cancel
        </button>
        <button type="submit" className="btn btn-primary" disabled={!destinationSavable(name, number, busy)}>
          Save
        </button>
      </div>
    </form>
  );
}
