import { Icon } from "../../ui/icons";
import type { CallLook, CallTone } from "./rules";

/** The call's glyph in its colour, drawn where an unnamed call has no avatar. */
export function CallGlyph({ look, size = 16 }: { look: CallLook; size?: 12 | 14 | 16 | 20 | 24 }) {
  return (
    <span className={`call-glyph calls-tone-${look.tone}`} aria-hidden="true">
      <Icon id={look.icon} size={size} />
    </span>
  );
}

const PILL: Record<CallTone, string> = {
  ok: "pill pill-ok",
  warn: "pill pill-warn",
  err: "pill pill-err",
  info: "pill pill-info",
  ai: "pill calls-pill-ai",
  neutral: "pill",
};

export function OutcomeBadge({ label, tone }: { label: string; tone: CallTone }) {
  return <span className={PILL[tone]}>{label}</span>;
}
