import { useEvery, useOnWake } from "../ui/kit/timers";
import { useLiveEvents } from "./live/look";

export interface QuietReadOptions {
  /** Read again this often while the window is visible; none for no beat. */
  every?: number | null;
  /** Stream event kinds that mean this screen's data changed (`calls`, `messages`, `jobs`…). */
  events?: readonly string[];
  /** Read again when the window takes focus or becomes visible (default on). */
  wake?: boolean;
  /** Keep the beat while the window is hidden too (a board that must be current when shown). */
  whenHidden?: boolean;
}

/**
 * The background reads of an open screen, in one place: on the beat, on its stream events and on
 * waking. Each goes through the load's `quiet`, so a failure shows nothing and a refused area reads
 * nothing more.
 */
export function useQuietReads(
  quiet: () => void,
  { every = null, events = [], wake = true, whenHidden = false }: QuietReadOptions,
): void {
  useLiveEvents(events, quiet);
  useEvery(quiet, every, { whenHidden });
  useOnWake(quiet, wake);
}
