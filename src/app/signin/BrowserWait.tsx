import { providerName, type SsoProvider } from "../signin-rules";
import { bridge } from "../../platform/bridge";
import { SignInCard } from "./Card";

interface BrowserWaitProps {
  provider: SsoProvider;
  /** The start page once the browser has been asked to open it. */
  url: string | null;
  onCancel: () => void;
}

/** Signing in happens in the person's own browser; this window only waits for it. */
export function BrowserWait({ provider, url, onCancel }: BrowserWaitProps) {
  return (
    <SignInCard
      title="Continue in your browser"
      line={`Sign in with ${providerName(provider)} in the page that opened, then press Continue there.`}
    >
      <p className="signin-waiting" role="status">
        <span className="spinner" aria-hidden="true" />
        Waiting for you to finish…
      </p>
      <div className="signin-actions">
        {/* The provider button that led here is gone; the keyboard starts at the way back. */}
        <button type="button" className="btn" onClick={onCancel} autoFocus>
          Cancel
        </button>
        <button
          type="button"
          className="btn btn-primary"
          disabled={!url}
          onClick={() => url && void bridge.openExternal(url)}
        >
          Open the page again
        </button>
      </div>
    </SignInCard>
  );
}
