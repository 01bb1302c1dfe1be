import { useEffect, useRef, useState, type ReactNode } from "react";
import { closeOnBackdrop, useModal } from "../ui/modal";
import { useSession } from "./session";
import type { TelTarget } from "../ui/tel";
import { dial } from "../api/dial";
import { sentenceOf } from "../api/client";
import { Icon } from "../ui/icons";
import "../ui/styles/window.css";

const NO_GRANT =
  "Your account can't start calls from Velmaro. An owner on this account can turn that on for you. You can still dial it on your desk phone.";
const BEFORE =
  "Velmaro rings your desk phone first. Pick it up, and the call goes through from there. Nothing happens on this computer.";
const RINGING = "Your desk phone will ring. Pick it up and the call goes through.";
const NOT_STARTED = "That call could not be started.";

type Outcome = { ok: true; text: string } | { ok: false; text: string } | null;

/**
 * One confirmation before anything rings: a link is a suggestion from another program, never an
 * instruction. It never claims the call connected; nothing here can know whether anybody answered.
 */
export function DialConfirm({ target, onClose }: { target: TelTarget; onClose: () => void }) {
  const session = useSession();
  const surface = useRef<HTMLDivElement>(null);
  const backdrop = useRef<HTMLDivElement>(null);
  const [asking, setAsking] = useState(false);
  const [outcome, setOutcome] = useState<Outcome>(null);
  const allowed = session.can("calls.originate");

  const closeButton = useRef<HTMLButtonElement>(null);

  useModal({ ref: surface, open: true, onClose, backdrop });

  // The pressed button goes away with the answer; keep the focus inside, on the one way out.
  useEffect(() => {
    if (outcome) closeButton.current?.focus();
  }, [outcome]);

  const ring = async () => {
    const tenant = session.tenantId;
    if (!tenant || asking) return;
    setAsking(true);
    try {
      const answer = await dial(session.client, tenant, target.dial);
      const said = typeof answer?.message === "string" && answer.message.trim() ? answer.message : RINGING;
      setOutcome({ ok: true, text: said });
    } catch (err) {
      setOutcome({ ok: false, text: sentenceOf(err, NOT_STARTED) });
    } finally {
      setAsking(false);
    }
  };

  const closeOnly = (
    <button type="button" className="btn" ref={closeButton} onClick={onClose}>
      Close
    </button>
  );

  let line: ReactNode;
  let actions: ReactNode;
  if (!allowed) {
    line = <p className="dial-line">{NO_GRANT}</p>;
    actions = closeOnly;
  } else if (outcome) {
    line = (
      <p
        className={outcome.ok ? "dial-line dial-ok" : "dial-line dial-err"}
        role={outcome.ok ? "status" : "alert"}
      >
        <Icon id={outcome.ok ? "i-desk" : "i-alert"} size={16} />
        <span>{outcome.text}</span>
      </p>
    );
    actions = closeOnly;
  } else {
    line = <p className="dial-line">{BEFORE}</p>;
    actions = (
      <>
        <button type="button" className="btn" onClick={onClose}>
          Cancel
        </button>
        <button
          type="button"
          className="btn btn-primary"
          disabled={asking || !session.tenantId}
          onClick={() => void ring()}
        >
          <Icon id="i-desk" size={16} />
          {asking ? "Asking…" : "Ring my desk phone"}
        </button>
      </>
    );
  }

  return (
    <div className="backdrop" ref={backdrop} onMouseDown={closeOnBackdrop(onClose)}>
      <div
        ref={surface}
        className="dialog dial-confirm"
        role="dialog"
        aria-modal="true"
        aria-labelledby="dial-title"
        aria-describedby="dial-body"
      >
        <div className="dialog-head">
          <h2 id="dial-title" className="dialog-title">
            Call this number?
          </h2>
        </div>
        <div className="dialog-body" id="dial-body">
          <p className="dial-number">{target.display}</p>
          {line}
        </div>
        <div className="dialog-foot">{actions}</div>
      </div>
    </div>
  );
}
