/** The rules of the audio player, apart from anything that plays or draws. */

export const SPEEDS = [1, 1.5, 2] as const;
export type Speed = (typeof SPEEDS)[number];

/** Bars of a voicemail's waveform, and of a call recording's. */
export const VOICEMAIL_BARS = 46;
export const RECORDING_BARS = 56;

/** Height of every bar, in percent, until the bytes are measured (and for a silent recording). */
export const BAR_FLOOR = 18;

/** How long the waveform measurement may take before the bars stay flat. */
export const MEASURE_LIMIT_MS = 8000;

/** Seconds as m:ss; anything that is not a finite number above 0 reads "0:00". */
export function mmss(seconds: number | null | undefined): string {
  if (typeof seconds !== "number" || !Number.isFinite(seconds) || seconds <= 0) return "0:00";
  const whole = Math.floor(seconds);
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

/**
 * The length the player works with. Some audio (a WAV whose header the web view cannot read)
 * reports an infinite duration; the length the service recorded then stands.
 */
export function playableLength(
  audioDuration: number | null | undefined,
  known: number | null | undefined,
): number {
  if (typeof audioDuration === "number" && Number.isFinite(audioDuration) && audioDuration > 0)
    return audioDuration;
  if (typeof known === "number" && Number.isFinite(known) && known > 0) return known;
  return 0;
}

export function nextSpeed(speed: number): Speed {
  const at = SPEEDS.indexOf(speed as Speed);
  return SPEEDS[(at + 1) % SPEEDS.length];
}

/** Where a seek lands: clamped to the recording, or none while the length is unknown. */
export function clampSeek(to: number, length: number): number | null {
  if (!(length > 0) || !Number.isFinite(to)) return null;
  return Math.min(length, Math.max(0, to));
}

/** The target of a seek key on the waveform, or none for a key that is not a seek. */
export function seekForKey(key: string, position: number, length: number): number | null {
  switch (key) {
    case "ArrowRight":
      return clampSeek(position + 5, length);
    case "ArrowLeft":
      return clampSeek(position - 5, length);
    case "Home":
      return clampSeek(0, length);
    case "End":
      return clampSeek(length, length);
    default:
      return null;
  }
}

/** Whether bar `i` of `bars` counts as already played. */
export function barPlayed(i: number, bars: number, position: number, length: number): boolean {
  const fraction = length > 0 ? position / length : 0;
  return i / bars < fraction;
}

/**
 * Bar heights in percent from the first channel's samples, or none when there is no shape
 * (no samples, or a silent recording): each bar is the loudest sample of its window.
 */
export function barHeights(samples: ArrayLike<number>, bars: number): number[] | null {
  const window = Math.max(1, Math.floor(samples.length / bars));
  const peaks: number[] = [];
  let loudest = 0;
  for (let b = 0; b < bars; b++) {
    let peak = 0;
    const end = Math.min(samples.length, (b + 1) * window);
    for (let s = b * window; s < end; s++) {
      const v = Math.abs(samples[s]);
      if (v > peak) peak = v;
    }
    peaks.push(peak);
    if (peak > loudest) loudest = peak;
  }
  if (!(loudest > 0)) return null;
  return peaks.map((p) => BAR_FLOOR + (p / loudest) * (100 - BAR_FLOOR));
}
