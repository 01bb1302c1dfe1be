import { useEffect, useRef, useState, type CSSProperties, type KeyboardEvent, type MouseEvent } from "react";
import { Icon } from "../icons";
import { measureWaveform } from "./measure";
import { usePlayback } from "./playback";
import { BAR_FLOOR, barPlayed, mmss, nextSpeed, seekForKey, VOICEMAIL_BARS } from "./rules";
import "./audio.css";

export interface AudioPlayerProps {
  /** Fetches the bytes; called on the first Play, and again only after a failed fetch. */
  load: () => Promise<Blob>;
  /** The length the service recorded, in seconds, or none. */
  knownLength: number | null | undefined;
  /** What is being played, in words, for the controls' names ("the message from Dana"). */
  label: string;
  /** Called once, the first time playback really starts. */
  onStarted?: () => void;
  /** 46 for a voicemail, 56 for a call recording. */
  bars?: number;
}

/**
 * A recording the service holds, played from memory: a round play button, the measured waveform
 * (which is also the seek control), the readout and the speed. Give it a new `key` for another
 * recording so nothing carries over.
 */
export function AudioPlayer({
  load,
  knownLength,
  label,
  onStarted,
  bars = VOICEMAIL_BARS,
}: AudioPlayerProps) {
  const [heights, setHeights] = useState<number[] | null>(null);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const p = usePlayback({
    load,
    knownLength,
    onStarted,
    onBytes: (bytes) => {
      void measureWaveform(bytes, bars).then((h) => {
        // A measurement that finishes after the player went away is dropped.
        if (alive.current && h) setHeights(h);
      });
    },
  });

  const readout = `${mmss(p.position)} / ${p.length > 0 ? mmss(p.length) : "—"}`;
  const playing = p.state === "playing";
  const verb = playing ? "Pause" : "Play";

  const onWaveClick = (e: MouseEvent<HTMLDivElement>) => {
    if (!p.loaded) return;
    const box = e.currentTarget.getBoundingClientRect();
    if (box.width <= 0) return;
    p.seek(((e.clientX - box.left) / box.width) * p.length);
  };
  const onWaveKey = (e: KeyboardEvent<HTMLDivElement>) => {
    if (!p.loaded) return;
    const to = seekForKey(e.key, p.position, p.length);
    if (to === null) return;
    e.preventDefault();
    p.seek(to);
  };

  return (
    <div className="audio">
      <div className="audio-strip">
        <button
          type="button"
          className="audio-play"
          aria-label={`${verb} ${label}`}
          title={`${verb} ${label}`}
          aria-busy={p.state === "loading" || undefined}
          onClick={p.toggle}
        >
          {p.state === "loading" ? (
            <span className="spinner" aria-hidden="true" />
          ) : (
            <Icon id={playing ? "i-pause" : "i-play"} size={16} />
          )}
        </button>
        <div
          // Until the bytes are measured the bars close ranks into one plain track: a row of equal
          // dashes reads as a placeholder, a track reads as "no shape yet".
          className={heights ? "audio-wave" : "audio-wave is-unmeasured"}
          style={{ "--bars": bars } as CSSProperties}
          role="slider"
          aria-label={`Seek within ${label}`}
          aria-valuemin={0}
          aria-valuemax={Math.round(p.length)}
          aria-valuenow={Math.round(p.position)}
          aria-valuetext={readout}
          aria-disabled={!p.loaded}
          tabIndex={p.loaded ? 0 : -1}
          onClick={onWaveClick}
          onKeyDown={onWaveKey}
        >
          {Array.from({ length: bars }, (_, i) => (
            <span
              key={i}
              className={barPlayed(i, bars, p.position, p.length) ? "audio-bar played" : "audio-bar"}
              style={{ height: `${heights?.[i] ?? BAR_FLOOR}%` }}
            />
          ))}
        </div>
        <span className="audio-time">{readout}</span>
        <button
          type="button"
          className="audio-speed"
          title="Playback speed"
          aria-label={`Playback speed ${p.speed}×`}
          onClick={() => p.setSpeed(nextSpeed(p.speed))}
        >
          {p.speed}×
        </button>
      </div>
      {p.error && (
        <p className="audio-error" role="alert">
          <Icon id="i-alert" size={14} />
          {p.error}
        </p>
      )}
    </div>
  );
}

/** Shown in the player's place when there is no recording to play. */
export function RecordingNone({ title, detail }: { title: string; detail: string }) {
  return (
    <div className="audio-none">
      <Icon id="i-download" size={18} />
      <div>
        <p className="audio-none-title">{title}</p>
        <p className="audio-none-detail">{detail}</p>
      </div>
    </div>
  );
}
