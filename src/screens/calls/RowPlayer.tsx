import { Icon } from "../../ui/icons";
import { usePlayback } from "../../ui/audio/playback";
import { mmss } from "../../ui/audio/rules";

/**
 * The small player of a table row: nothing is fetched until the first press, no seeking and no
 * speed. A recording that could not be fetched or played stays disabled; the detail says why.
 */
export function RowPlayer({
  load,
  seconds,
  name,
}: {
  load: () => Promise<Blob>;
  seconds: number | null;
  name: string;
}) {
  const p = usePlayback({ load, knownLength: seconds });
  const broken = p.error !== null;
  const playing = p.state === "playing";
  const verb = playing ? "Pause" : "Play";
  return (
    <span className="row-player" onClick={(e) => e.stopPropagation()} onKeyDown={(e) => e.stopPropagation()}>
      <button
        type="button"
        className="btn btn-quiet btn-icon btn-sm row-player-button"
        disabled={broken}
        title={broken ? "This recording cannot be played" : verb}
        aria-label={`${verb} the recording of the call with ${name}`}
        aria-busy={p.state === "loading" || undefined}
        onClick={p.toggle}
      >
        {p.state === "loading" ? (
          <span className="spinner" aria-hidden="true" />
        ) : (
          <Icon id={playing ? "i-pause" : "i-play"} size={14} />
        )}
      </button>
      <span className="row-player-time">
        {mmss(p.position)} / {mmss(seconds)}
      </span>
    </span>
  );
}
