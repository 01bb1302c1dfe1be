import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useSession } from "./session";
import {
  SUBTITLE,
  areaByKey,
  areaName,
  findSearchBox,
  navGroups,
  navOrder,
  shortcutFor,
  shownAreas,
  tabLayout,
  type AreaKey,
  type ShownGroup,
} from "./areas";
import { closeOnBackdrop, useModal, modalOpen } from "../ui/modal";
import { ON_OFF, PREF_KEYS, usePref } from "../ui/prefs";
import { navShape, useWindowWidth } from "../ui/tiers";
import { useUpdates, installUpdate } from "./update";
import { useBadgeCounts, type AreaCounts } from "./live/counts";
import { useLiveRunning, useStaleSince } from "./live/look";
import type { ConnState } from "../api/client";
import { Caption } from "../ui/caption";
import { BrandMark } from "../ui/brand";
import { Icon } from "../ui/icons";
import { useScrollCue } from "../ui/scroll-cue";
import { CountBadge, countText } from "../ui/count";
import { AccountChip, AccountButton } from "./account-menu";
import { ForwardingBanner } from "./forwarding/ForwardingBanner";
import { hasScreen } from "./screens";
import "../ui/styles/window.css";

/**
 * Counts only on areas this version has: "Messaging 5" over a page that says Messaging is not here
 * yet promises what the window cannot show. Each area's count comes on by itself when it lands.
 */
export function builtCounts(counts: AreaCounts, built: (area: AreaKey) => boolean): AreaCounts {
  const kept: AreaCounts = {};
  for (const [area, n] of Object.entries(counts) as [AreaKey, number][]) if (built(area)) kept[area] = n;
  return kept;
}

interface ShellProps {
  area: AreaKey;
  navigate: (area: AreaKey) => void;
  newText: () => void;
  /** The business's name: the page title when the current area is not among the shown ones. */
  title: string;
  children: ReactNode;
}

/** The window's frame while a business is open; also what keeps the live look running meanwhile. */
export function Shell({ area, navigate, newText, title, children }: ShellProps) {
  useLiveRunning();
  const session = useSession();
  const shape = navShape(useWindowWidth());
  const [folded, setFolded] = usePref(PREF_KEYS.rail, ON_OFF, "off");
  const railDock = shape === "rail" || (shape === "sidebar" && folded === "on");
  const [moreOpen, setMoreOpen] = useState(false);
  const content = useRef<HTMLDivElement>(null);

  const features = session.ctx?.features;
  const grants = session.ctx?.grants;
  // `can` is a fresh function per session snapshot; the grants and features are what matter.
  const shown = useMemo(() => shownAreas((g) => grants?.includes(g) === true, features), [grants, features]);
  const groups = useMemo(() => navGroups(shown), [shown]);
  const counts = builtCounts(useBadgeCounts(shown), hasScreen);

  // The stylesheet shares the web console's rail rules through a marker on the document root.
  useEffect(() => {
    const root = document.documentElement;
    root.classList.toggle("rail", shape !== "tabs" && railDock);
    return () => root.classList.remove("rail");
  }, [shape, railDock]);

  useEffect(() => {
    if (shape !== "tabs") setMoreOpen(false);
  }, [shape]);

  const go = (key: AreaKey) => {
    setMoreOpen(false);
    navigate(key);
  };

  // Keyboard shortcuts, for every key press in the window.
  const latest = useRef({ groups, go, newText, can: session.can });
  useEffect(() => {
    latest.current = { groups, go, newText, can: session.can };
  });
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.defaultPrevented) return;
      const action = shortcutFor(e);
      // Switching areas under an open dialog would strand it.
      if (!action || modalOpen() || document.querySelector("[aria-modal='true']")) return;
      const { groups: g, go: goTo, newText: startText, can } = latest.current;
      if (action.kind === "area") {
        const key = navOrder(g)[action.index];
        if (!key) return;
        e.preventDefault();
        goTo(key);
      } else if (action.kind === "search") {
        const box = findSearchBox(content.current);
        if (!box) return;
        e.preventDefault();
        box.focus();
        box.select();
      } else if (can("messages.view")) {
        e.preventDefault();
        setMoreOpen(false);
        startText();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const shownHere = shown.includes(area);
  const pageTitle = shownHere ? areaByKey(area).label : title;

  return (
    <div className={`shell shell-${shape}${railDock ? " shell-railed" : ""}`}>
      <Caption title="Velmaro" brand />
      <UpdateLine />
      <ForwardingBanner />
      <div className="shell-body">
        {shape !== "tabs" && (
          <Dock
            groups={groups}
            counts={counts}
            current={area}
            rail={railDock}
            go={go}
            fold={
              shape === "sidebar"
                ? { folded: folded === "on", toggle: () => setFolded(folded === "on" ? "off" : "on") }
                : null
            }
          />
        )}
        <main className="shell-main" aria-labelledby="page-title">
          <header className="page-header">
            <div className="page-heading">
              <h1 id="page-title" className="page-title">
                {pageTitle}
              </h1>
              {shape !== "tabs" && shownHere && <p className="page-subtitle">{SUBTITLE[area]}</p>}
            </div>
            <ConnectionPill conn={session.conn} compact={shape === "tabs"} />
            {shape === "tabs" && <AccountButton />}
          </header>
          <div className="shell-content" ref={content}>
            {children}
          </div>
        </main>
      </div>
      {shape === "tabs" && (
        <TabBar shown={shown} counts={counts} current={area} go={go} onMore={() => setMoreOpen(true)} />
      )}
      {shape === "tabs" && moreOpen && (
        <MoreSheet
          groups={tabLayout(shown).more}
          counts={counts}
          current={area}
          go={go}
          onClose={() => setMoreOpen(false)}
        />
      )}
    </div>
  );
}

interface NavItemProps {
  area: AreaKey;
  count: number | undefined;
  current: boolean;
  rail: boolean;
  go: (area: AreaKey) => void;
}

function NavItem({ area, count, current, rail, go }: NavItemProps) {
  const a = areaByKey(area);
  const name = areaName({ label: a.label, news: count });
  const item = useRef<HTMLButtonElement>(null);
  // An area opened by a key or a link may sit below the fold of a short dock: bring it into view.
  useEffect(() => {
    if (current) item.current?.scrollIntoView?.({ block: "nearest" });
  }, [current]);
  return (
    <button
      ref={item}
      type="button"
      className="nav-item"
      data-area={area}
      aria-label={name}
      title={rail ? name : undefined}
      aria-current={current ? "page" : undefined}
      onClick={() => go(area)}
    >
      <span className="nav-icon">
        <Icon id={a.icon} size={18} />
        {rail && countText(count) && <CountBadge n={count ?? 0} small label={name} />}
      </span>
      <span className="nav-label">{a.label}</span>
      {!rail && countText(count) && <CountBadge n={count ?? 0} label={name} />}
    </button>
  );
}

interface NavGroupsProps {
  groups: ShownGroup[];
  counts: AreaCounts;
  current: AreaKey;
  rail: boolean;
  go: (area: AreaKey) => void;
}

/** The groups with their labels and items: the dock and the More sheet draw the same list. */
function NavGroups({ groups, counts, current, rail, go }: NavGroupsProps) {
  return groups.map((g) => (
    <div className="nav-group" key={g.key} role="group" aria-label={g.label ?? undefined}>
      {g.label && <div className="nav-group-label">{g.label}</div>}
      {g.areas.map((k) => (
        <NavItem key={k} area={k} count={counts[k]} current={k === current} rail={rail} go={go} />
      ))}
    </div>
  ));
}

interface DockProps extends NavGroupsProps {
  fold: { folded: boolean; toggle: () => void } | null;
}

function Dock({ groups, fold, ...items }: DockProps) {
  const { ctx } = useSession();
  const business = ctx?.tenant.name?.trim() || "";
  const brand = ctx?.brand?.name?.trim() || business || "Velmaro";
  const main = groups.filter((g) => g.key !== "help");
  const help = groups.filter((g) => g.key === "help");
  const scroll = useScrollCue<HTMLDivElement>();

  return (
    <nav className={items.rail ? "dock dock-rail" : "dock"} aria-label="Areas">
      <div className="dock-brand">
        <BrandMark size={28} />
        <div className="dock-brand-text">
          <span className="dock-brand-name">{brand}</span>
          {business && business !== brand && <span className="dock-business">{business}</span>}
        </div>
      </div>
      <div className="dock-scroll" ref={scroll}>
        <NavGroups groups={main} {...items} />
      </div>
      {help.length > 0 && (
        <div className="dock-help">
          <NavGroups groups={help} {...items} />
        </div>
      )}
      <AccountChip rail={items.rail} />
      {fold && (
        <button
          type="button"
          className="dock-fold"
          aria-label={fold.folded ? "Expand the menu" : "Collapse the menu"}
          title={fold.folded ? "Expand the menu" : "Collapse the menu"}
          onClick={fold.toggle}
        >
          <Icon id="i-chevron" size={14} />
        </button>
      )}
    </nav>
  );
}

interface TabBarProps {
  shown: AreaKey[];
  counts: AreaCounts;
  current: AreaKey;
  go: (area: AreaKey) => void;
  onMore: () => void;
}

function TabBar({ shown, counts, current, go, onMore }: TabBarProps) {
  const { tabs, more } = tabLayout(shown);
  const rest = navOrder(more);
  const moreCount = rest.reduce((sum, k) => sum + (counts[k] ?? 0), 0);
  const moreName = areaName({ label: "More", news: moreCount });
  return (
    <nav className="tabbar" aria-label="Areas">
      {tabs.map((k) => {
        const a = areaByKey(k);
        const name = areaName({ label: a.label, news: counts[k] });
        return (
          <button
            key={k}
            type="button"
            className="tab"
            aria-label={name}
            aria-current={k === current ? "page" : undefined}
            onClick={() => go(k)}
          >
            <span className="nav-icon">
              <Icon id={a.icon} size={18} />
              {countText(counts[k]) && <CountBadge n={counts[k] ?? 0} small label={name} />}
            </span>
            <span className="tab-label">{a.label}</span>
          </button>
        );
      })}
      {rest.length > 0 && (
        <button
          type="button"
          className="tab"
          aria-label={moreName}
          aria-haspopup="dialog"
          aria-current={rest.includes(current) ? "page" : undefined}
          onClick={onMore}
        >
          <span className="nav-icon">
            <Icon id="i-dots" size={18} />
            {countText(moreCount) && <CountBadge n={moreCount} small label={moreName} />}
          </span>
          <span className="tab-label">More</span>
        </button>
      )}
    </nav>
  );
}

interface MoreSheetProps {
  groups: ShownGroup[];
  counts: AreaCounts;
  current: AreaKey;
  go: (area: AreaKey) => void;
  onClose: () => void;
}

function MoreSheet({ groups, counts, current, go, onClose }: MoreSheetProps) {
  const sheet = useRef<HTMLDivElement>(null);
  const backdrop = useRef<HTMLDivElement>(null);
  useModal({ ref: sheet, open: true, onClose, backdrop });
  return (
    <div className="backdrop" ref={backdrop} onMouseDown={closeOnBackdrop(onClose)}>
      <div
        className="sheet more-sheet"
        ref={sheet}
        role="dialog"
        aria-modal="true"
        aria-labelledby="more-title"
      >
        <div className="sheet-grip" aria-hidden="true" />
        <h2 id="more-title" className="sheet-title">
          More
        </h2>
        <NavGroups groups={groups} counts={counts} current={current} rail={false} go={go} />
      </div>
    </div>
  );
}

const PILL_WORD: Record<ConnState, string> = { live: "Live", offline: "Offline", "signed-out": "Signed out" };

/** What the pill says, from the client's observed state and the last good look's clock time. */
export function pillText(conn: ConnState, asOf: string, compact: boolean) {
  const word = PILL_WORD[conn];
  // At tabs shape the time is never shown, and the tooltip does not name one either.
  const time = conn === "offline" && asOf && !compact ? asOf : "";
  return {
    word,
    time,
    tooltip: time
      ? `Connection to Velmaro: ${word}. Counts last updated ${time}.`
      : `Connection to Velmaro: ${word}`,
  };
}

function ConnectionPill({ conn, compact }: { conn: ConnState; compact: boolean }) {
  const asOf = useStaleSince();
  const { word, time, tooltip } = pillText(conn, asOf, compact);
  return (
    <div
      className={`conn-pill conn-${conn}`}
      title={tooltip}
      aria-label={tooltip}
      role="status"
      aria-live="polite"
    >
      <span className="conn-dot" aria-hidden="true" />
      <span className={compact && conn === "live" ? "sr-only" : "conn-word"}>{word}</span>
      {time && <span className="conn-time">· as of {time}</span>}
    </div>
  );
}

function UpdateLine() {
  const state = useUpdates();
  const shown = state.phase === "ready" || state.phase === "installing";
  // One status region that stays in place, so the line is announced when it fills.
  return (
    <div className={shown ? "update-line" : "update-line-empty"} role="status">
      {state.phase === "ready" && (
        <>
          <Icon id="i-update" size={16} />
          <span>Update ready — Velmaro {state.version}. Restart to use it.</span>
          <button type="button" className="btn btn-sm btn-primary" onClick={() => void installUpdate()}>
            Restart now
          </button>
        </>
      )}
      {state.phase === "installing" && (
        <>
          <Icon id="i-update" size={16} />
          <span>Installing Velmaro {state.version}… it opens again by itself.</span>
        </>
      )}
    </div>
  );
}
