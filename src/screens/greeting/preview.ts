import { useCallback, useEffect, useRef, useState } from "react";
import { sentenceOf } from "../../api/client";
import { trackMedia } from "../../ui/unsaved";

export const PREVIEW_FALLBACK = "The preview could not be played.";

export type PreviewState = "idle" | "loading" | "playing";

export interface Preview {
  state: PreviewState;
  /** Speaks these words and plays them, stopping whatever preview was playing. */
  play: (words: string) => void;
  stop: () => void;
}

interface Held {
  audio: HTMLAudioElement;
  address: string;
  untrack: () => void;
}

/**
 * The greeting spoken aloud, played from memory and never written to disk. Only the newest
 * request may play: a second press, Stop or leaving the area drops an answer still on its way.
 * The bytes are let go once they have played, when another preview replaces them, and on leaving.
 */
export function usePreview(
  speak: (words: string) => Promise<Blob>,
  onError: (sentence: string) => void,
): Preview {
  const [state, setState] = useState<PreviewState>("idle");
  const held = useRef<Held | null>(null);
  const asked = useRef(0);
  const alive = useRef(true);
  const latest = useRef({ speak, onError });
  useEffect(() => {
    latest.current = { speak, onError };
  });

  const release = useCallback((which: Held | null = held.current) => {
    if (!which) return;
    which.audio.pause();
    which.audio.removeAttribute("src");
    which.audio.load();
    URL.revokeObjectURL(which.address);
    which.untrack();
    if (held.current === which) {
      held.current = null;
      if (alive.current) setState("idle");
    }
  }, []);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      asked.current += 1;
      release();
    };
  }, [release]);

  const stop = useCallback(() => {
    asked.current += 1;
    release();
    setState("idle");
  }, [release]);

  const play = useCallback(
    (words: string) => {
      release();
      const n = ++asked.current;
      setState("loading");
      const failed = (err: unknown) => {
        if (!alive.current || n !== asked.current) return;
        setState("idle");
        latest.current.onError(sentenceOf(err, PREVIEW_FALLBACK));
      };
      latest.current.speak(words).then((bytes) => {
        if (!alive.current || n !== asked.current) return;
        const address = URL.createObjectURL(bytes);
        const audio = new Audio();
        // Not in the page, so the quiet update is told of it this way.
        const entry: Held = { audio, address, untrack: trackMedia(audio) };
        held.current = entry;
        audio.addEventListener("playing", () => {
          if (held.current === entry) setState("playing");
        });
        audio.addEventListener("ended", () => release(entry));
        audio.addEventListener("error", () => {
          if (held.current !== entry) return;
          release(entry);
          latest.current.onError(PREVIEW_FALLBACK);
        });
        audio.src = address;
        audio.play().catch(() => {
          if (held.current !== entry) return;
          release(entry);
          failed(null);
        });
      }, failed);
    },
    [release],
  );

  return { state, play, stop };
}
