import type { ReactNode } from "react";
import { Icon } from "./icons";
import "./detail-pane.css";

/**
 * One opened item of a list: a pane beside the list with a close button, or the whole screen with a
 * way back. The call screens and Voicemail share it, and every later list-and-detail area can.
 */
export function DetailPane({
  mode,
  title,
  backLabel,
  closeLabel,
  onClose,
  children,
}: {
  mode: "pane" | "page";
  /** The header's word ("Call", "Message"); also the region's accessible name. */
  title: string;
  backLabel: string;
  closeLabel: string;
  onClose: () => void;
  children: ReactNode;
}) {
  return (
    <section className={mode === "pane" ? "detail-pane is-pane" : "detail-pane is-page"} aria-label={title}>
      <header className="detail-head">
        {mode === "page" && (
          <button type="button" className="btn btn-quiet btn-sm" onClick={onClose}>
            <Icon id="i-back" size={14} />
            {backLabel}
          </button>
        )}
        {/* In place of the list the page title above already names the area: one visible header. */}
        <h2 className={mode === "page" ? "detail-head-title sr-only" : "detail-head-title"}>{title}</h2>
        {mode === "pane" && (
          <button
            type="button"
            className="btn btn-quiet btn-icon btn-sm"
            aria-label={closeLabel}
            title={closeLabel}
            onClick={onClose}
          >
            <Icon id="i-close" size={16} />
          </button>
        )}
      </header>
      <div className="detail-body">{children}</div>
    </section>
  );
}

/** The top of an opened item: its avatar or glyph, then its lines. */
export function DetailHero({ art, children }: { art: ReactNode; children: ReactNode }) {
  return (
    <div className="detail-hero">
      {art}
      <div className="detail-hero-text">{children}</div>
    </div>
  );
}
