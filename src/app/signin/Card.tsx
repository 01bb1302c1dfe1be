import type { ReactNode } from "react";
import { Caption } from "../../ui/caption";
import { BrandMark } from "../../ui/brand";
import "./signin.css";

interface CardProps {
  title: string;
  line?: ReactNode;
  /** The picker's card is a little wider. */
  wide?: boolean;
  /** Buttons the caption carries before minimise. */
  captionExtra?: ReactNode;
  foot?: ReactNode;
  children?: ReactNode;
}

/** The frame every screen before the shell shares: the caption, and a centred card under it. */
export function SignInCard({ title, line, wide = false, captionExtra, foot, children }: CardProps) {
  return (
    <div className="signin-window">
      <Caption title="Velmaro" extra={captionExtra} />
      <main className="signin-page">
        <section
          className={wide ? "signin-card signin-card-wide" : "signin-card"}
          aria-labelledby="signin-title"
        >
          <BrandMark size={40} />
          <h1 id="signin-title" className="signin-title">
            {title}
          </h1>
          {line && <p className="signin-line">{line}</p>}
          {children}
          {foot && <footer className="signin-foot">{foot}</footer>}
        </section>
      </main>
    </div>
  );
}
