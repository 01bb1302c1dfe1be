import { useEffect, useRef } from "react";
import { useSession } from "../session";
import { Avatar } from "../../ui/avatar";
import { Icon } from "../../ui/icons";
import { CaptionButton } from "../../ui/caption";
import { SignInCard } from "./Card";

/** The grey line under a business: its brand, and its status when it is not simply active. */
export function businessLine(
  brandName: string | null | undefined,
  status: string | null | undefined,
): string {
  const brand = brandName?.trim() || "Velmaro";
  if (!status || status === "active") return brand;
  const words = status.replace(/_/g, " ");
  return `${brand} · ${words.charAt(0).toUpperCase()}${words.slice(1)}`;
}

export function Picker() {
  const session = useSession();
  const signOut = () => void session.signOut();
  const tenants = session.tenants ?? [];
  const card = useRef<HTMLDivElement>(null);

  // The form that led here is gone, and with it the focus: put it on the first business (or on the
  // way out when there is none) so the keyboard carries on from here rather than from the caption.
  useEffect(() => {
    const active = document.activeElement;
    if (active && active !== document.body) return;
    card.current?.querySelector<HTMLButtonElement>(".picker-row, .picker-signout")?.focus();
  }, []);

  return (
    <SignInCard
      wide
      title="Choose a business"
      line={`Signed in as ${session.user?.email ?? ""}`}
      captionExtra={<CaptionButton label="Sign out" icon="i-power" onClick={signOut} />}
    >
      {session.error && (
        <p className="note note-err" role="alert">
          <Icon id="i-alert" size={16} />
          <span>{session.error}</span>
        </p>
      )}
      <div ref={card} className="picker-body">
        {tenants.length === 0 ? (
          <div className="picker-empty">
            <Icon id="i-team" size={20} />
            <p className="picker-empty-title">No businesses on this account</p>
            <p className="picker-empty-body">Whoever set up your account can add you to one.</p>
          </div>
        ) : (
          <ul className="picker-list">
            {tenants.map((t) => (
              <li key={t.id}>
                <button type="button" className="picker-row" onClick={() => void session.openTenant(t.id)}>
                  <Avatar name={t.name} size="md" />
                  <span className="picker-text">
                    <span className="picker-name">{t.name}</span>
                    <span className="picker-sub">{businessLine(t.brand?.name, t.status)}</span>
                  </span>
                  <Icon id="i-chevron" size={16} />
                </button>
              </li>
            ))}
          </ul>
        )}
        <button type="button" className="btn btn-quiet picker-signout" onClick={signOut}>
          Sign out
        </button>
      </div>
    </SignInCard>
  );
}
