import { useEffect, useState, type FormEvent } from "react";
import { useSession } from "../session";
import { readProviders, startsOnPortal, type SsoProvider } from "../signin-rules";
import { getProviders } from "../../api/auth";
import { bridge } from "../../platform/bridge";
import { Icon } from "../../ui/icons";
import { SignInCard } from "./Card";

interface FormProps {
  account: string;
  password: string;
  onAccount: (v: string) => void;
  onPassword: (v: string) => void;
  /** The form's own message: a sentence brought back from the code step or the browser wait. */
  message: string | null;
  busy: boolean;
  onSubmit: () => void;
  onProvider: (p: SsoProvider) => void;
}

export function SignInForm(props: FormProps) {
  const { account, password, onAccount, onPassword, message, busy, onSubmit, onProvider } = props;
  const session = useSession();
  const providers = useProviders();
  const portal = session.client.baseUrl;
  const ready = account.trim() !== "" && password !== "" && !busy;

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (ready) onSubmit();
  };

  // Only the session's error marks the fields, and both together: the service says the same
  // sentence whether the account is unknown, the password wrong or the account disabled.
  const invalid = session.error ? true : undefined;
  const shown = session.error ?? message;

  const foot = session.secureStore ? undefined : (
    <>
      Development build · <code className="signin-mono">{portal}</code> · sign-in stays in this window only.
    </>
  );

  return (
    <SignInCard title="Sign in" line="Sign in with your Velmaro email and password." foot={foot}>
      <form className="signin-form" onSubmit={submit} noValidate>
        {shown ? (
          <p className="note note-err" role="alert" id="signin-msg">
            <Icon id="i-alert" size={16} />
            <span>{shown}</span>
          </p>
        ) : session.notice ? (
          <p className="note signin-notice" role="status" id="signin-msg">
            <Icon id="i-lock" size={16} />
            <span>{session.notice}</span>
          </p>
        ) : null}
        <div className="field">
          <label htmlFor="signin-account" className="field-label">
            Email or username
          </label>
          <input
            id="signin-account"
            className="input"
            type="text"
            name="username"
            autoComplete="username"
            autoCapitalize="none"
            spellCheck={false}
            autoFocus
            value={account}
            aria-invalid={invalid}
            aria-describedby={session.error ? "signin-msg" : undefined}
            onChange={(e) => onAccount(e.target.value)}
          />
        </div>
        <div className="field">
          <div className="field-label-row">
            <label htmlFor="signin-password" className="field-label">
              Password
            </label>
            <button
              type="button"
              className="link-btn"
              onClick={() => void bridge.openExternal(`${portal}/forgot`)}
            >
              Forgot your password?
            </button>
          </div>
          <input
            id="signin-password"
            className="input"
            type="password"
            name="password"
            autoComplete="current-password"
            value={password}
            aria-invalid={invalid}
            aria-describedby={session.error ? "signin-msg" : undefined}
            onChange={(e) => onPassword(e.target.value)}
          />
        </div>
        <button type="submit" className="btn btn-primary signin-submit" disabled={!ready}>
          {busy ? "Signing in…" : "Sign in"}
        </button>
      </form>
      {providers.length > 0 && (
        <div className="signin-providers">
          <div className="signin-or" role="separator">
            <span>or</span>
          </div>
          {providers.map((p) => (
            <button
              key={p.id}
              type="button"
              className="btn signin-provider"
              disabled={busy}
              onClick={() => onProvider(p)}
            >
              {p.label}
            </button>
          ))}
        </div>
      )}
    </SignInCard>
  );
}

/** The providers the service lists, once per opening of the form; any failure draws none and says nothing. */
function useProviders(): SsoProvider[] {
  const { client } = useSession();
  const [providers, setProviders] = useState<SsoProvider[]>([]);
  useEffect(() => {
    let live = true;
    getProviders(client).then(
      (answer) => {
        // The host's opener accepts only the portal's own pages, so a button for any other would be dead.
        if (live) setProviders(readProviders(answer).filter((p) => startsOnPortal(p, client.baseUrl)));
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, [client]);
  return providers;
}
