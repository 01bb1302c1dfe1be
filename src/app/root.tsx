import { Component, Suspense, useEffect, type ReactNode } from "react";
import { getSession, useSession, type Session } from "./session";
import { areaAllowed, areaByKey, type AreaKey } from "./areas";
import {
  closeDial,
  holdLink,
  navigate,
  newText,
  openCalendarDay,
  openDial,
  openFor,
  releaseLink,
  targetArea,
  toIntent,
  useFrame,
} from "./frame";
import { screenFor } from "./screens";
import { keepOnTop } from "../ui/prefs";
import { parseTelLink } from "../ui/tel";
import { startUpdateChecks } from "./update";
import { useWindowWidth, tierFor, panesFor } from "../ui/tiers";
import { Shell } from "./shell";
import { DialConfirm } from "./dial-confirm";
import { SignIn } from "./signin/SignIn";
import { Picker } from "./signin/Picker";
import { Opening } from "./signin/Opening";
import { bridge } from "../platform/bridge";
import { Empty, ErrorNote, NoPermission, Skeleton } from "../ui/states";

export { openFor, toIntent } from "./frame";

const ignore = () => {};

/** Whether the open business lets this person into `area`; the navigation never offers one it refuses. */
export function sessionAllows(session: Pick<Session, "can" | "ctx">, area: AreaKey): boolean {
  return areaAllowed(area, (g) => session.can(g), session.ctx?.features);
}

/** Opens what a clicked notification was about; before a business is open it only brings the window up. */
export function handleToastClick(target: Parameters<typeof toIntent>[0]): void {
  const session = getSession();
  if (session.phase !== "ready" || !target) return;
  const area = targetArea(target);
  if (!area || !sessionAllows(session, area)) return;
  const intent = toIntent(target);
  openFor(intent, intent?.area ?? area);
}

/**
 * Telephone links: later ones are listened for before the one that started the process is taken,
 * so a link arriving in between is not lost. The start link is older than anything heard since, so
 * it is held only when nothing newer arrived meanwhile.
 */
export function listenForLinks(): () => void {
  let heard = 0;
  const sub = bridge.telLinks.on((link) => {
    heard += 1;
    holdLink(link);
  });
  let live = true;
  sub.ready
    .then(() => bridge.telLinks.take())
    .then((first) => {
      if (live && first && heard === 0) holdLink(first);
    })
    .catch(ignore);
  return () => {
    live = false;
    sub();
  };
}

let dutiesStarted = false;

/** The window's own duties that run whatever the phase; started once, when the root is first drawn. */
function startWindowDuties(): () => void {
  if (dutiesStarted) return ignore;
  dutiesStarted = true;
  bridge.win.setAlwaysOnTop(keepOnTop()).catch(ignore);
  const offClicks = bridge.onToastClick(handleToastClick);
  const offLinks = listenForLinks();
  const stopUpdates = startUpdateChecks();
  return () => {
    offClicks();
    offLinks();
    stopUpdates();
    dutiesStarted = false;
  };
}

function useWindowDuties(session: Session): void {
  useEffect(() => startWindowDuties(), []);

  const businessName = session.ctx?.tenant.name;
  useEffect(() => {
    if (businessName) bridge.tray.setTooltip(`Velmaro — ${businessName}`).catch(ignore);
  }, [businessName]);

  // Told on entering `ready` as well as on every later change; otherwise a fresh sign-in would
  // leave the tray saying "signed out" until the connection happened to move.
  const { phase, conn } = session;
  useEffect(() => {
    if (phase === "ready") bridge.tray.setConnection(conn).catch(ignore);
  }, [phase, conn]);

  // A held link waits for a business: ringing a desk phone needs to know whose.
  const { heldLink, dial } = useFrame();
  useEffect(() => {
    if (phase !== "ready" || heldLink === null) return;
    const target = parseTelLink(releaseLink());
    if (target) openDial(target);
  }, [phase, heldLink]);

  // An offer made to one signed-in person is not left standing for whoever signs in next.
  useEffect(() => {
    if (phase !== "ready" && dial) closeDial();
  }, [phase, dial]);
}

export function Root() {
  const session = useSession();
  useWindowDuties(session);

  if (session.phase === "starting") return <Opening />;
  if (session.phase === "signed-out") return <SignIn />;
  // With exactly one business it opens on its own; a picker flashed meanwhile would only distract.
  if (session.phase === "picking" && session.opening) return <Opening />;
  if (session.phase === "picking" || !session.ctx) return <Picker />;
  return <Ready session={session} />;
}

function Ready({ session }: { session: Session }) {
  const { area, visit, dial, calendarDay } = useFrame();
  const wide = panesFor(tierFor(useWindowWidth())).listBeside;
  const Screen = screenFor(area);
  const allowed = sessionAllows(session, area);

  let content: ReactNode;
  if (!allowed) content = <NoPermission what={area} />;
  else if (!Screen) content = <NotYet area={area} />;
  else
    content = (
      <ScreenBoundary key={`${area}:${visit}`}>
        <Suspense fallback={<Skeleton />}>
          <Screen
            visit={visit}
            wide={wide}
            navigate={navigate}
            calendarDay={calendarDay}
            openCalendarDay={openCalendarDay}
          />
        </Suspense>
      </ScreenBoundary>
    );

  return (
    <>
      <Shell area={area} navigate={navigate} newText={newText} title={session.ctx?.tenant.name ?? "Velmaro"}>
        {content}
      </Shell>
      {dial && <DialConfirm key={dial.dial} target={dial} onClose={closeDial} />}
    </>
  );
}

/** An area whose screen has not come to this window yet. */
function NotYet({ area }: { area: AreaKey }) {
  const { label, icon } = areaByKey(area);
  return (
    <Empty icon={icon} title={`${label} is not in this version yet`} body="It arrives with an update." />
  );
}

/** A screen's chunk that fails to load (an update swapped the files under us) gets one sentence and a retry. */
class ScreenBoundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  state = { failed: false };
  static getDerivedStateFromError() {
    return { failed: true };
  }
  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <ErrorNote message="This part of Velmaro could not be opened." retry={() => window.location.reload()} />
    );
  }
}
