import { stopForwarding } from "../../api/forwarding";
import { useAction } from "../../ui/kit/action";
import { Icon } from "../../ui/icons";
import { navigate } from "../frame";
import { useSession } from "../session";
import { signal } from "../signals";
import { bannerRow } from "./rules";
import { useForwardingWatch } from "./watch";
import "./banner.css";

/**
 * The warning bar under the caption on every screen while the business's calls are sent
 * elsewhere, asked for or in force. It never shows an error: a failed read keeps the last answer
 * and a failed stop leaves the bar up, because forwarding is then still on, which is what it says.
 */
export function ForwardingBanner() {
  const answer = useForwardingWatch();
  const { client, tenantId } = useSession();
  const act = useAction();
  const row = bannerRow(answer, Date.now());
  const stopping = act.busy("stop");

  const turnOff = async () => {
    if (!tenantId) return;
    const done = await act.run(() => stopForwarding(client, tenantId), {
      fallback: "",
      key: "stop",
      silent: true,
    });
    if (done?.ok) signal("forwarding");
  };

  // One status region that stays in place, so the bar is announced when it fills.
  return (
    <div className={row ? "fwd-banner" : "fwd-banner-empty"} role="status">
      {row && (
        <>
          <Icon id={row.icon} size={16} />
          <p className="fwd-banner-text">
            <strong>{row.first}</strong>
            <span className="fwd-banner-more"> {row.second}</span>
          </p>
          {answer?.can_change && (
            <span className="fwd-banner-actions">
              <button type="button" className="btn btn-sm" onClick={() => navigate("forwarding")}>
                Change
              </button>
              <button type="button" className="btn btn-sm" disabled={stopping} onClick={() => void turnOff()}>
                {stopping ? "Turning off…" : "Turn off"}
              </button>
            </span>
          )}
        </>
      )}
    </div>
  );
}
