import { barHeights, MEASURE_LIMIT_MS } from "./rules";

/**
 * The waveform's bar heights from the recording's own samples, or none (the bars then stay flat).
 * Never awaited before playing: it only decorates. Gives up after 8 s, and always closes the decoder.
 */
export async function measureWaveform(
  bytes: Blob,
  bars: number,
  limitMs = MEASURE_LIMIT_MS,
): Promise<number[] | null> {
  const Ctx = globalThis.AudioContext;
  if (typeof Ctx !== "function") return null;
  let ctx: AudioContext | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  try {
    ctx = new Ctx();
    const decoder = ctx;
    // A decoding failure after the time limit must not surface anywhere: the bars simply stay flat.
    const decoded = bytes
      .arrayBuffer()
      .then((buf) => decoder.decodeAudioData(buf))
      .catch(() => null);
    const late = new Promise<null>((resolve) => {
      timer = setTimeout(() => resolve(null), limitMs);
    });
    const audio = await Promise.race([decoded, late]);
    if (!audio || audio.numberOfChannels < 1) return null;
    return barHeights(audio.getChannelData(0), bars);
  } catch {
    return null;
  } finally {
    clearTimeout(timer);
    ctx?.close().catch(() => {});
  }
}
