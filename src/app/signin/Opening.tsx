import { useSession } from "../session";
import { Caption } from "../../ui/caption";
import { Icon } from "../../ui/icons";
import "./signin.css";

/**
 * While the stored sign-in is checked (or one business opens on its own). When the service cannot be
 * reached the credential is kept and the store keeps trying, so this says why and offers a way out.
 */
export function Opening() {
  const session = useSession();
  const problem = session.phase === "starting" ? session.startProblem : null;
  return (
    <div className="signin-window">
      <Caption title="Velmaro" />
      <main className="opening">
        <p className="opening-line" role="status">
          Opening…
        </p>
        {problem && (
          <div className="opening-problem">
            <p className="opening-why" role="alert">
              <Icon id="i-wifi-off" size={16} />
              <span>{problem}</span>
            </p>
            <button type="button" className="btn btn-quiet" onClick={() => void session.signOut()}>
              Sign out
            </button>
          </div>
        )}
      </main>
    </div>
  );
}
