import { useCallback, useEffect, useRef, useState } from "react";
import { sentenceOf } from "../../api/client";
import { trackMedia } from "../unsaved";
import { clampSeek, playableLength, SPEEDS, type Speed } from "./rules";

export type PlayState = "idle" | "loading" | "playing" | "paused";

export const LOAD_FALLBACK = "That could not be played.";
export const PLAY_REFUSED = "This computer could not play that audio.";

export interface PlaybackOptions {
  /** Fetches the bytes into memory; called on the first Play, and again only after a failed fetch. */
  load: () => Promise<Blob>;
  /** The length the service recorded, used until the audio reports a usable one. */
  knownLength: number | null | undefined;
  /** Called once, the first time playback really starts. */
  onStarted?: () => void;
  /** The fetched bytes, for whoever wants to measure them. */
  onBytes?: (bytes: Blob) => void;
}

export interface Playback {
  state: PlayState;
  error: string | null;
  position: number;
  length: number;
  speed: Speed;
  loaded: boolean;
  /** Play or pause; a press while fetching is ignored. */
  toggle: () => void;
  seek: (to: number) => void;
  setSpeed: (speed: Speed) => void;
}

/**
 * One recording played from memory. The bytes are fetched on the first press only, kept as an
 * in-memory address for as long as the owner is mounted, and released (paused, detached, address
 * revoked) when it goes away, so nothing of a recording outlives its player on a shared computer.
 */
export function usePlayback(options: PlaybackOptions): Playback {
  const [state, setState] = useState<PlayState>("idle");
  const [error, setError] = useState<string | null>(null);
  const [position, setPosition] = useState(0);
  const [audioLength, setAudioLength] = useState(NaN);
  const [speed, setSpeedState] = useState<Speed>(SPEEDS[0]);
  const [loaded, setLoaded] = useState(false);

  const audio = useRef<HTMLAudioElement | null>(null);
  // Audio made here is not in the page, so the quiet update install is told of it this way.
  const untrackAudio = useRef<(() => void) | null>(null);
  const address = useRef<string | null>(null);
  const fetching = useRef(false);
  const started = useRef(false);
  const alive = useRef(true);
  const speedNow = useRef<Speed>(SPEEDS[0]);
  const opts = useRef(options);
  useEffect(() => {
    opts.current = options;
  });

  const length = playableLength(audioLength, options.knownLength);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      const a = audio.current;
      if (a) {
        a.pause();
        a.removeAttribute("src");
        a.load();
      }
      audio.current = null;
      untrackAudio.current?.();
      if (address.current) URL.revokeObjectURL(address.current);
      address.current = null;
    };
  }, []);

  const start = useCallback((a: HTMLAudioElement) => {
    a.play().catch(() => {
      if (!alive.current) return;
      setError(PLAY_REFUSED);
      setState("paused");
    });
  }, []);

  const attach = useCallback((bytes: Blob): HTMLAudioElement => {
    const url = URL.createObjectURL(bytes);
    address.current = url;
    const a = new Audio();
    untrackAudio.current = trackMedia(a);
    a.preload = "auto";
    a.addEventListener("playing", () => {
      setState("playing");
      if (!started.current) {
        started.current = true;
        opts.current.onStarted?.();
      }
    });
    a.addEventListener("pause", () => setState("paused"));
    a.addEventListener("timeupdate", () => setPosition(a.currentTime));
    const learn = () => setAudioLength(a.duration);
    a.addEventListener("loadedmetadata", learn);
    a.addEventListener("durationchange", learn);
    a.addEventListener("ended", () => {
      setState("paused");
      a.currentTime = 0;
      setPosition(0);
    });
    a.src = url;
    a.playbackRate = speedNow.current;
    audio.current = a;
    return a;
  }, []);

  const toggle = useCallback(() => {
    if (fetching.current) return;
    const a = audio.current;
    if (a) {
      if (a.paused) {
        setError(null);
        start(a);
      } else {
        a.pause();
      }
      return;
    }
    fetching.current = true;
    setState("loading");
    setError(null);
    opts.current
      .load()
      .then((bytes) => {
        fetching.current = false;
        // The player went away while the bytes were on their way: they are dropped, not kept.
        if (!alive.current) return;
        const made = attach(bytes);
        setLoaded(true);
        opts.current.onBytes?.(bytes);
        start(made);
      })
      .catch((err: unknown) => {
        fetching.current = false;
        if (!alive.current) return;
        setError(sentenceOf(err, LOAD_FALLBACK));
        setState("idle");
      });
  }, [attach, start]);

  const seek = useCallback(
    (to: number) => {
      const a = audio.current;
      const at = clampSeek(to, length);
      if (!a || at === null) return;
      a.currentTime = at;
      setPosition(at);
    },
    [length],
  );

  const setSpeed = useCallback((next: Speed) => {
    speedNow.current = next;
    setSpeedState(next);
    if (audio.current) audio.current.playbackRate = next;
  }, []);

  return { state, error, position, length, speed, loaded, toggle, seek, setSpeed };
}
