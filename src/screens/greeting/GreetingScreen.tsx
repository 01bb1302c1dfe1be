import { useEffect, useId, useState } from "react";
import { getGreeting, previewGreeting, putGreeting, type GreetingMode } from "../../api/greeting";
import type { ScreenProps } from "../../app/screen-props";
import { useSession } from "../../app/session";
import { Icon } from "../../ui/icons";
import { useAction } from "../../ui/kit/action";
import { useLoad } from "../../ui/kit/load";
import { Notes } from "../../ui/kit/Notes";
import { useEvery } from "../../ui/kit/timers";
import { ErrorNote, Skeleton } from "../../ui/states";
import { useUnsavedChanges } from "../../ui/unsaved";
import { usePreview } from "./preview";
import {
  fillWords,
  GREETING_BADGE,
  GREETING_HEADLINE,
  GREETING_MAX,
  greetingBody,
  greetingChanged,
  greetingSavable,
  shownMode,
  type BadgeTone,
} from "./rules";
import "./greeting.css";

const LOAD_FALLBACK = "Your greeting could not be loaded.";
const SAVE_FALLBACK = "The greeting could not be saved.";
/** While the phone system is taking the greeting, the area looks again this often. */
export const APPLYING_READ_MS = 3_000;

const PILL: Record<BadgeTone, string> = {
  ok: "pill pill-ok",
  info: "pill pill-info",
  error: "pill pill-err",
  neutral: "pill",
};

/**
 * What callers hear before the beep on the person's own mailbox: type it, hear it, save it. Saving
 * is not done until the phone system plays the new words, because saying callers hear them when
 * they do not is the failure to avoid.
 */
export default function GreetingScreen(_props: ScreenProps) {
  const { client, tenantId } = useSession();
  const tenant = tenantId ?? "";
  const load = useLoad((signal) => getGreeting(client, tenant, { signal }), [client, tenant], {
    fallback: LOAD_FALLBACK,
    allowed: tenantId !== null,
  });
  const held = load.data;
  const applying = held?.state === "applying";
  useEvery(load.quiet, applying ? APPLYING_READ_MS : null);

  const [choice, setChoice] = useState<GreetingMode | null>(null);
  const [words, setWords] = useState("");
  useEffect(() => {
    if (held) setWords((box) => fillWords(box, held));
  }, [held]);

  const act = useAction();
  const preview = usePreview((text) => previewGreeting(client, tenant, text), act.fail);
  const saving = act.busy("save");
  const running = saving || preview.state === "loading";
  const mode = held ? shownMode(choice, held) : "standard";
  useUnsavedChanges(held !== null && greetingChanged(mode, words, held));

  const wordsId = useId();
  const counterId = useId();

  if (!held) {
    if (load.error) return <ErrorNote message={load.error} retry={() => void load.reload()} />;
    return <Skeleton rows={4} label="Loading your greeting" />;
  }

  const ownWords = mode === "text" && held.voiceReady;
  const trimmed = words.trim();
  const savable = !applying && greetingSavable(mode, words, held, running);

  const save = async () => {
    if (!savable) return;
    const result = await act.run(() => putGreeting(client, tenant, greetingBody(mode, words)), {
      fallback: SAVE_FALLBACK,
      key: "save",
    });
    if (!result?.ok) return;
    load.take(result.answer);
    setChoice(null);
  };

  const hear = () => {
    act.clear();
    preview.play(trimmed);
  };

  return (
    <div className="greet">
      <section className="card" aria-labelledby="greet-title">
        <div className="card-head greet-head">
          <div className="greet-head-text">
            <h2 id="greet-title" className="card-title">
              Voicemail greeting
            </h2>
            <p className="greet-sub">Extension {held.extension}</p>
          </div>
          <span className={PILL[GREETING_BADGE[held.state]] ?? "pill"} role="status">
            {GREETING_HEADLINE[held.state] ?? held.state}
          </span>
        </div>
        <div className="card-body greet-body">
          {held.detail && (
            <p className={held.state === "failed" ? "greet-detail greet-detail-failed" : "greet-detail"}>
              <Icon id={held.state === "failed" ? "i-alert" : "i-info"} size={14} />
              <span>{held.detail}</span>
            </p>
          )}
          <div className="greet-row">
            <div className="greet-row-text">
              <p className="greet-row-title" id="greet-what">
                What callers hear
              </p>
              <p className="greet-sub">Before the beep, in the business's voice.</p>
            </div>
            <div className="segmented" role="radiogroup" aria-labelledby="greet-what">
              <button
                type="button"
                role="radio"
                aria-checked={mode === "standard"}
                disabled={running}
                onClick={() => setChoice("standard")}
              >
                Standard
              </button>
              <button
                type="button"
                role="radio"
                aria-checked={mode === "text"}
                disabled={running || !held.voiceReady}
                onClick={() => setChoice("text")}
              >
                My own words
              </button>
            </div>
          </div>
          {!held.voiceReady && (
            <p className="greet-novoice">
              <Icon id="i-info" size={14} />
              <span>No voice chosen yet. An administrator picks one on the Velmaro website.</span>
            </p>
          )}
          {ownWords && (
            <div className="field">
              <label className="sr-only" htmlFor={wordsId}>
                Your greeting
              </label>
              <textarea
                id={wordsId}
                className="textarea"
                rows={4}
                maxLength={GREETING_MAX}
                value={words}
                placeholder="Hi, you've reached … Please leave a message after the tone."
                disabled={running}
                aria-describedby={counterId}
                onChange={(e) => setWords(e.target.value)}
              />
              <p id={counterId} className="greet-count">
                {words.length}/{GREETING_MAX}
              </p>
            </div>
          )}
          <Notes err={act.err} />
        </div>
        <div className="card-foot greet-foot">
          {ownWords && (
            <span className="greet-hear">
              <button type="button" className="btn" disabled={trimmed === "" || running} onClick={hear}>
                <Icon id="i-play" size={14} />
                {preview.state === "loading" ? "Playing…" : "Hear it"}
              </button>
              {preview.state === "playing" && (
                <button type="button" className="btn btn-quiet" onClick={preview.stop}>
                  <Icon id="i-stop" size={14} />
                  Stop
                </button>
              )}
            </span>
          )}
          <button type="button" className="btn btn-primary" disabled={!savable} onClick={() => void save()}>
            {saving || applying ? "Saving…" : "Save"}
          </button>
        </div>
      </section>
    </div>
  );
}
