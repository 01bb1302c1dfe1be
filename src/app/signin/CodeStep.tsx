import { useEffect, useRef, useState, type FormEvent } from "react";
import { useSession } from "../session";
import { cleanCode, codeReady, endsCodeStep, type CodeMode, type PendingCode } from "../signin-rules";
import { isDeskError, sentenceOf } from "../../api/client";
import { Icon } from "../../ui/icons";
import { SignInCard } from "./Card";

interface CodeStepProps {
  pending: PendingCode;
  mode: CodeMode;
  onMode: (mode: CodeMode) => void;
  onBack: () => void;
  /** The ticket is gone: back to the password with this sentence. */
  onEnded: (sentence: string) => void;
}

const UNCHECKED = "That code could not be checked.";
const FOOT =
  "Codes change every 30 seconds. If one keeps failing, check that phone’s clock is set automatically.";

export function CodeStep({ pending, mode, onMode, onBack, onEnded }: CodeStepProps) {
  const session = useSession();
  const [code, setCode] = useState("");
  const [message, setMessage] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const box = useRef<HTMLInputElement>(null);
  const totp = mode === "totp";
  const ready = codeReady(code, mode) && !busy;

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (!ready) return;
    setBusy(true);
    setMessage(null);
    try {
      await session.verifyCode(pending, code);
    } catch (err) {
      const reason = isDeskError(err) ? err.extra?.reason : undefined;
      const sentence = sentenceOf(err, UNCHECKED);
      if (endsCodeStep(typeof reason === "string" ? reason : undefined)) {
        onEnded(sentence);
        return;
      }
      setMessage(sentence);
      // A code the service judged is spent: empty the box so the next one goes straight in. One
      // that never reached the service was not judged, so it stays for another press of Verify.
      if (!isDeskError(err) || err.code !== "offline") setCode("");
      box.current?.focus();
    } finally {
      setBusy(false);
    }
  };

  const switchMode = () => {
    setCode("");
    setMessage(null);
    onMode(totp ? "recovery" : "totp");
  };

  // A switch of mode puts the focus back in the box, ready for the other kind of code.
  useEffect(() => box.current?.focus(), [mode]);

  return (
    <SignInCard
      title="Two-step verification"
      line={
        totp
          ? "Type the six-digit code from your authenticator app."
          : "Type one of your saved recovery codes. Each works once."
      }
      foot={FOOT}
    >
      <form className="signin-form" onSubmit={submit} noValidate>
        {message && (
          <p className="note note-err" role="alert" id="code-msg">
            <Icon id="i-alert" size={16} />
            <span>{message}</span>
          </p>
        )}
        <div className="field">
          <label htmlFor="signin-code" className="field-label">
            {totp ? "Code" : "Recovery code"}
          </label>
          <input
            id="signin-code"
            ref={box}
            className={totp ? "input signin-code signin-code-totp" : "input signin-code"}
            type="text"
            name="one-time-code"
            autoComplete="one-time-code"
            inputMode={totp ? "numeric" : "text"}
            autoCapitalize={totp ? undefined : "characters"}
            spellCheck={false}
            autoFocus
            maxLength={totp ? 12 : 40}
            value={code}
            aria-describedby={message ? "code-msg" : undefined}
            onChange={(e) => setCode(cleanCode(e.target.value, mode))}
          />
        </div>
        <button type="submit" className="btn btn-primary signin-submit" disabled={!ready}>
          {busy ? "Checking…" : "Verify"}
        </button>
        <div className="signin-links">
          <button type="button" className="link-btn" onClick={onBack}>
            Back
          </button>
          <button type="button" className="link-btn" onClick={switchMode}>
            {totp ? "Use a recovery code" : "Use the authenticator code"}
          </button>
        </div>
      </form>
    </SignInCard>
  );
}
