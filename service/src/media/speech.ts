import { spawn } from "node:child_process";

// Spoken audio: espeak-ng reads the words as WAV on stdout, lame turns that into a 32 kbit/s
// mono MP3. Both are Debian packages installed by scripts/setup.sh. The words go to espeak-ng
// as one argument, never through a shell.

export const MP3_BITRATE = 32_000;

export class SpeechUnavailable extends Error {}

export function speak(words: string): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const espeak = spawn("espeak-ng", ["-v", "en-us", "-s", "155", "--stdout", "--", words], {
      stdio: ["ignore", "pipe", "pipe"],
    });
    const lame = spawn("lame", ["--quiet", "-b", "32", "--cbr", "-m", "m", "--resample", "22.05", "-", "-"], {
      stdio: ["pipe", "pipe", "pipe"],
    });
    const out: Buffer[] = [];
    const errors: string[] = [];
    let failed = false;
    const fail = (err: Error) => {
      if (failed) return;
      failed = true;
      espeak.kill();
      lame.kill();
      reject(err);
    };
    const missing = (tool: string) => (err: NodeJS.ErrnoException) =>
      fail(
        err.code === "ENOENT"
          ? new SpeechUnavailable(`${tool} is not installed (run scripts/setup.sh)`)
          : new Error(`${tool}: ${err.message}`),
      );
    espeak.on("error", missing("espeak-ng"));
    lame.on("error", missing("lame"));
    espeak.stdout.pipe(lame.stdin);
    lame.stdin.on("error", () => undefined);
    espeak.stderr.on("data", (d: Buffer) => errors.push(d.toString()));
    lame.stderr.on("data", (d: Buffer) => errors.push(d.toString()));
    lame.stdout.on("data", (d: Buffer) => out.push(d));
    lame.on("close", (code) => {
      if (failed) return;
      const mp3 = Buffer.concat(out);
      if (code !== 0 || mp3.length === 0)
        fail(new Error(`speech failed: ${errors.join(" ").trim() || code}`));
      else resolve(mp3);
    });
  });
}

/** Seconds of a constant-bit-rate MP3 made by `speak`. */
export function mp3Seconds(mp3: Buffer): number {
  return Math.max(1, Math.round((mp3.length * 8) / MP3_BITRATE));
}
