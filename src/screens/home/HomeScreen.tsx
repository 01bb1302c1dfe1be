import type { NeedsItem } from "../../api/live";
import type { AreaKey } from "../../app/areas";
import type { ScreenProps } from "../../app/screen-props";
import { openFor } from "../../app/frame";
import { refreshLive, useLive } from "../../app/live/look";
import { destinationFor } from "../../app/live/destination";
import { displayWho, isNamed, longWhen, when } from "../../ui/format";
import { homeTiles, needsLook, type Tile } from "./rules";
import { Avatar } from "../../ui/avatar";
import { CountBadge } from "../../ui/count";
import { Icon, type IconId } from "../../ui/icons";
import { Empty, ErrorNote, Skeleton } from "../../ui/states";
import "./home.css";

/**
 * What needs the person now, and the day's figures. Home fetches nothing itself: everything comes
 * from the live look, the same one that feeds the navigation counts, the tray and the notifications,
 * so Home always agrees with them.
 */
export default function HomeScreen({ navigate }: ScreenProps) {
  const live = useLive();

  if (!live.home) {
    if (live.homeError) return <ErrorNote message={live.homeError} retry={refreshLive} />;
    return <Skeleton rows={5} label="Loading what needs you" />;
  }

  const tiles = homeTiles(live.home, live.badges);
  const needs = Array.isArray(live.home.needs) ? live.home.needs : [];

  const open = (item: NeedsItem) => {
    // The navigation always holds Voicemail.
    const intent = destinationFor(item, true);
    openFor(intent, intent.area);
  };

  return (
    <div className="home">
      {tiles.length > 0 && (
        <ul className="home-tiles" aria-label="Figures">
          {tiles.map((tile) => (
            <li key={tile.label}>
              <TileButton tile={tile} navigate={navigate} />
            </li>
          ))}
        </ul>
      )}

      <section className="card home-needs" aria-labelledby="home-needs-title">
        <header className="card-head">
          <h2 className="card-title" id="home-needs-title">
            Needs you
          </h2>
          {needs.length > 0 && <CountBadge n={needs.length} label={`${needs.length} waiting`} />}
        </header>
        {needs.length === 0 ? (
          <Empty
            icon="i-check-circle"
            title="You're all caught up"
            body="Nothing unanswered, unheard or unread this week."
          />
        ) : (
          <ul className="home-list">
            {needs.map((item) => (
              <li key={`${item.kind}:${item.id}`}>
                <NeedsRow item={item} onOpen={open} />
              </li>
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}

function TileButton({ tile, navigate }: { tile: Tile; navigate: (area: AreaKey) => void }) {
  const area = tile.area;
  return (
    <button
      type="button"
      className="home-tile"
      disabled={!area}
      onClick={area ? () => navigate(area) : undefined}
    >
      <span className="home-tile-label">{tile.label}</span>
      <span className={`home-tile-value${tile.tone ? ` home-tone-${tile.tone}` : ""}`}>{tile.value}</span>
      <span className="home-tile-sub">{tile.sub}</span>
    </button>
  );
}

function NeedsRow({ item, onOpen }: { item: NeedsItem; onOpen: (item: NeedsItem) => void }) {
  const look = needsLook(item.kind);
  const icon = look.icon as IconId;
  const named = isNamed(item.who);
  return (
    <button type="button" className="row home-row" onClick={() => onOpen(item)}>
      {named ? (
        <Avatar name={item.who.trim()} />
      ) : (
        <span className={`home-glyph home-tone-${look.tone}`} aria-hidden="true">
          <Icon id={icon} size={16} />
        </span>
      )}
      <span className="row-main">
        <span className={`row-title${named ? "" : " mono"}`}>{displayWho(item.who)}</span>
        <span className="row-sub home-sub">
          {named && (
            <span className={`home-sub-glyph home-tone-${look.tone}`} aria-hidden="true">
              <Icon id={icon} size={12} />
            </span>
          )}
          <span className="home-detail">{item.detail}</span>
        </span>
      </span>
      <span className="home-when" title={longWhen(item.at)}>
        {when(item.at)}
      </span>
    </button>
  );
}
