import { useId, useState } from "react";
import { isDeskError, sentenceOf } from "../../api/client";
import { getMyForwarding, putMyForwarding, type MyForwardingResponse } from "../../api/forwarding";
import type { ScreenProps } from "../../app/screen-props";
import { useSession } from "../../app/session";
import { Icon } from "../../ui/icons";
import { useAction } from "../../ui/kit/action";
import { useLoad } from "../../ui/kit/load";
import { Notes } from "../../ui/kit/Notes";
import { useEvery } from "../../ui/kit/timers";
import { ErrorNote, Skeleton } from "../../ui/states";
import { useUnsavedChanges } from "../../ui/unsaved";
import {
  formFrom,
  forwardingSummary,
  myChanged,
  mySavable,
  NUMBER_INVALID,
  numberInvalid,
  saveBody,
  type MyForm,
} from "./rules";
import "./myforwarding.css";

const LOAD_FALLBACK = "Forwarding could not be loaded.";
const SAVE_FALLBACK = "That did not work.";
const NO_EXTENSION = "You have no extension, so there is nothing to forward.";
/** While the phone system has not taken the change, the area looks again this often. */
export const APPLYING_READ_MS = 3_000;

/** Somebody without an extension has nothing to forward: that is a fact about them, not a failure. */
type Mine = { kind: "mine"; answer: MyForwardingResponse } | { kind: "none"; sentence: string };

/**
 * The person's own extension rings another number, a cell phone say. The service picks the
 * extension from the session; what is asked for is not in force until the phone system says so.
 */
export default function MyForwardingScreen(_props: ScreenProps) {
  const { client, tenantId } = useSession();
  const tenant = tenantId ?? "";
  const load = useLoad<Mine>(
    async (signal) => {
      try {
        return { kind: "mine", answer: await getMyForwarding(client, tenant, { signal }) };
      } catch (err) {
        if (isDeskError(err) && err.code === "conflict")
          return { kind: "none", sentence: sentenceOf(err, NO_EXTENSION) };
        throw err;
      }
    },
    [client, tenant],
    { fallback: LOAD_FALLBACK, allowed: tenantId !== null },
  );
  const held = load.data?.kind === "mine" ? load.data.answer : null;
  useEvery(load.quiet, held?.state === "applying" ? APPLYING_READ_MS : null);

  // The form takes the first answer and each save's answer; the quiet re-reads only move the
  // summary, so a half-typed number is never replaced under the person's fingers.
  const [form, setForm] = useState<MyForm | null>(null);
  if (held && form === null) setForm(formFrom(held));
  const act = useAction();
  const saving = act.busy("save");
  useUnsavedChanges(held !== null && form !== null && myChanged(form, held));

  const boxId = useId();
  const hintId = useId();

  if (!load.data) {
    if (load.error) return <ErrorNote message={load.error} retry={() => void load.reload()} />;
    return <Skeleton rows={3} label="Loading forwarding" />;
  }
  if (load.data.kind === "none") {
    return (
      <div className="myfwd">
        <section className="card myfwd-none">
          <span className="myfwd-none-glyph" aria-hidden="true">
            <Icon id="i-forward-mine" size={20} />
          </span>
          <div>
            <h2 className="card-title">No extension to forward</h2>
            <p className="myfwd-sub">{load.data.sentence}</p>
          </div>
        </section>
      </div>
    );
  }
  if (!held || !form) return null;

  const summary = forwardingSummary(held);
  const invalid = form.on && numberInvalid(form.box);
  const change = (next: Partial<MyForm>) => setForm({ ...form, ...next });

  const save = async () => {
    if (!mySavable(form, held, saving)) return;
    const result = await act.run(() => putMyForwarding(client, tenant, saveBody(form)), {
      fallback: SAVE_FALLBACK,
      key: "save",
      done: (a) => (a.state === "applying" ? null : "Saved."),
    });
    if (!result?.ok) return;
    load.take({ kind: "mine", answer: result.answer });
    setForm(formFrom(result.answer));
  };

  return (
    <div className="myfwd">
      <section className="card myfwd-card" aria-labelledby="myfwd-title">
        <div className="myfwd-row">
          <div className="myfwd-row-text">
            <h2 id="myfwd-title" className="card-title">
              Forward to another number
            </h2>
            <p className="myfwd-sub">Extension {held.extension} rings another number instead.</p>
          </div>
          <button
            type="button"
            role="switch"
            className="switch"
            aria-checked={form.on}
            aria-label="Forward my calls"
            disabled={saving}
            onClick={() => change({ on: !form.on })}
          >
            <span className="switch-knob" />
          </button>
        </div>
        {form.on && (
          <div className="field myfwd-field">
            <label className="field-label" htmlFor={boxId}>
              Forward to
            </label>
            <div className="myfwd-box">
              <span className="myfwd-prefix" aria-hidden="true">
                +1
              </span>
              <input
                id={boxId}
                className="input"
                value={form.box}
                placeholder="(239) 555-1234"
                inputMode="tel"
                autoComplete="tel-national"
                maxLength={40}
                disabled={saving}
                aria-invalid={invalid}
                aria-describedby={hintId}
                onChange={(e) => change({ box: e.target.value })}
              />
            </div>
            {invalid ? (
              <p id={hintId} className="field-error" role="alert">
                {NUMBER_INVALID}
              </p>
            ) : (
              <p id={hintId} className="field-help">
                Your cell, say. Not one of the business’s own numbers.
              </p>
            )}
          </div>
        )}
        <div className={`myfwd-summary myfwd-${summary.tone}`} role="status">
          <Icon id={summary.icon} size={18} />
          <div>
            <p className="myfwd-summary-title">{summary.title}</p>
            <p className="myfwd-summary-line">{summary.line}</p>
          </div>
        </div>
      </section>
      <Notes err={act.err} ok={act.ok} />
      <div className="myfwd-foot">
        <p className="myfwd-sub">While it is on, your phones do not ring. Only your own extension moves.</p>
        <button
          type="button"
          className="btn btn-primary"
          disabled={!mySavable(form, held, saving)}
          onClick={() => void save()}
        >
          {saving ? "Saving…" : "Save"}
        </button>
      </div>
    </div>
  );
}
