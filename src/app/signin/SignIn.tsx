import { useEffect, useRef, useState } from "react";
import { useSession } from "../session";
import type { CodeMode, PendingCode, SsoProvider } from "../signin-rules";
import { sentenceOf } from "../../api/client";
import { SignInForm } from "./Form";
import { CodeStep } from "./CodeStep";
import { BrowserWait } from "./BrowserWait";

type Step =
  | { kind: "form" }
  | { kind: "code"; pending: PendingCode; mode: CodeMode }
  | { kind: "wait"; provider: SsoProvider; url: string | null };

const TOO_LONG = "That took too long. Try again.";
const SSO_FAILED = "Sign-in didn't complete. Try again.";

/**
 * The three screens of signing in: the password form, the two-step code and the browser wait. What
 * was typed lives here, so moving between them loses only what each step says to empty.
 */
export function SignIn() {
  const session = useSession();
  const [step, setStep] = useState<Step>({ kind: "form" });
  const [account, setAccount] = useState("");
  const [password, setPassword] = useState("");
  // A sentence brought back from the code step or the browser wait.
  const [message, setMessage] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const waiting = useRef<AbortController | null>(null);

  // Leaving the screens (signed in, or the window torn down) ends the asking.
  useEffect(() => () => waiting.current?.abort(), []);

  const backToForm = (sentence: string | null) => {
    setPassword("");
    setMessage(sentence);
    setStep({ kind: "form" });
  };

  const submitPassword = async () => {
    setMessage(null);
    setBusy(true);
    try {
      const result = await session.signIn(account.trim(), password);
      if (result.kind === "code") setStep({ kind: "code", pending: result.pending, mode: "totp" });
    } catch {
      // The refusal is the session's error, shown by the form.
    } finally {
      setBusy(false);
    }
  };

  const startBrowser = async (provider: SsoProvider) => {
    if (busy || waiting.current) return;
    const ctrl = new AbortController();
    waiting.current = ctrl;
    setMessage(null);
    setStep({ kind: "wait", provider, url: null });
    const current = () => waiting.current === ctrl && !ctrl.signal.aborted;
    try {
      const result = await session.signInWith(provider, ctrl.signal, (url) => {
        if (current()) setStep({ kind: "wait", provider, url });
      });
      if (!current()) return;
      if (result.kind === "code") setStep({ kind: "code", pending: result.pending, mode: "totp" });
      else if (result.kind === "timed-out") backToForm(TOO_LONG);
      else if (result.kind === "cancelled") backToForm(null);
    } catch (err) {
      if (current()) backToForm(sentenceOf(err, SSO_FAILED));
    } finally {
      if (waiting.current === ctrl) waiting.current = null;
    }
  };

  const cancelBrowser = () => {
    waiting.current?.abort();
    waiting.current = null;
    setMessage(null);
    setStep({ kind: "form" });
  };

  if (step.kind === "code") {
    return (
      <CodeStep
        pending={step.pending}
        mode={step.mode}
        onMode={(mode) => setStep({ ...step, mode })}
        onBack={() => backToForm(null)}
        onEnded={(sentence) => backToForm(sentence)}
      />
    );
  }
  if (step.kind === "wait") {
    return <BrowserWait provider={step.provider} url={step.url} onCancel={cancelBrowser} />;
  }
  return (
    <SignInForm
      account={account}
      password={password}
      onAccount={setAccount}
      onPassword={setPassword}
      message={message}
      busy={busy}
      onSubmit={submitPassword}
      onProvider={startBrowser}
    />
  );
}
