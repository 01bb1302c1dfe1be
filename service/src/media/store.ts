import { createHash, randomBytes } from "node:crypto";
import { mkdir, readFile, rename, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { makePdf, type PdfPage } from "./pdf.js";
import { PICTURES } from "./png.js";
import { SpeechUnavailable, mp3Seconds, speak } from "./speech.js";

/** The words of every recording and voicemail the demo data plays. Lengths differ on purpose
 * (a few seconds, about ten, about twenty-five) so the players show different lengths. */
export const CLIPS: Record<string, string> = {
  "vm-short": "Hi, it's Maria. Can you call me back about Thursday? Thanks.",
  "vm-medium":
    "Hello, this is Daniel Price calling about the estimate you sent last week. " +
    "I have a couple of questions about the second page. My number is on file. Thank you.",
  "vm-long":
    "Good morning, this is Helen from Northside Insurance. I'm calling about the claim for your patient, " +
    "account number four four seven one. We need a copy of the treatment notes and the signed consent form " +
    "before we can process it. You can fax them to us, or upload them through the provider portal. " +
    "If you have any questions, call me back at the main number and ask for Helen. Have a good day.",
  "rec-short": "Thanks for calling. Yes, we are open until five today. You're welcome, goodbye.",
  "rec-medium":
    "Thank you for calling. How can I help? I'd like to book a cleaning. Sure, we have Tuesday at ten or " +
    "Wednesday at two. Tuesday at ten works. Great, you're booked for Tuesday at ten. See you then.",
  "rec-long":
    "Thanks for calling, this is the front desk. Hi, I got a bill last week and I think I was charged twice " +
    "for the same visit. I'm sorry about that, let me look. I can see two charges on the fourteenth. One of " +
    "them is a duplicate, and I'll reverse it today. You'll see the refund in three to five business days. " +
    "Is there anything else I can help with? No, that's all. Thank you so much. You're welcome, goodbye.",
  "sim-voicemail": "Hi, this is a new message left just now. Please call me back when you get a chance.",
};

export type AudioResult =
  | { ok: true; bytes: Buffer; seconds: number }
  | { ok: false; reason: "unknown" | "unavailable"; detail: string };

/** Recordings live as MP3 files under the data folder, made once and kept; pictures and fax
 * pages are cheap and made in memory. */
export class MediaStore {
  private audio = new Map<string, { bytes: Buffer; seconds: number }>();
  private preparing: Promise<void> | null = null;
  private problem: string | null = null;
  private pictures = new Map<string, Buffer>();

  constructor(
    private readonly dataDir: string,
    private readonly log: (line: string) => void,
  ) {}

  /** Makes (or reads back) every clip. Safe to call more than once. */
  prepare(): Promise<void> {
    this.preparing ??= this.prepareAll();
    return this.preparing;
  }

  private async prepareAll(): Promise<void> {
    const dir = join(this.dataDir, "audio");
    try {
      await mkdir(dir, { recursive: true });
    } catch (err) {
      this.problem = `Recordings and voicemails cannot be kept in ${dir}: ${(err as Error).message}`;
      this.log(`media: ${this.problem}`);
      return;
    }
    let made = 0;
    for (const [key, words] of Object.entries(CLIPS)) {
      const file = join(dir, `${key}-${createHash("sha256").update(words).digest("hex").slice(0, 10)}.mp3`);
      let bytes: Buffer | null = await readFile(file).catch(() => null);
      if (!bytes || bytes.length === 0) {
        try {
          bytes = await speak(words);
        } catch (err) {
          this.problem =
            err instanceof SpeechUnavailable
              ? `Recordings and voicemails cannot be played: ${err.message}.`
              : `Recordings and voicemails could not be made: ${(err as Error).message}`;
          this.log(`media: ${this.problem}`);
          return;
        }
        // written beside and renamed, so two services starting together never read half a file
        const temp = `${file}.${randomBytes(4).toString("hex")}.tmp`;
        try {
          await writeFile(temp, bytes);
          await rename(temp, file);
          made += 1;
        } catch (err) {
          // kept in memory for this run all the same
          this.log(`media: ${file} could not be written: ${(err as Error).message}`);
        }
      }
      this.audio.set(key, { bytes, seconds: mp3Seconds(bytes) });
    }
    if (made > 0) this.log(`media: made ${made} recordings in ${dir}`);
  }

  /** The seconds of a clip once it is ready, else the fallback the seed gave. */
  secondsOf(key: string, fallback: number): number {
    return this.audio.get(key)?.seconds ?? fallback;
  }

  async clip(key: string): Promise<AudioResult> {
    if (!(key in CLIPS)) return { ok: false, reason: "unknown", detail: "There is no such recording." };
    await this.prepare();
    const found = this.audio.get(key);
    if (found) return { ok: true, ...found };
    return { ok: false, reason: "unavailable", detail: this.problem ?? "The recording is not ready yet." };
  }

  picture(key: string): Buffer | null {
    const make = PICTURES[key];
    if (!make) return null;
    let png = this.pictures.get(key);
    if (!png) {
      png = make();
      this.pictures.set(key, png);
    }
    return png;
  }

  pdf(pages: PdfPage[], title: string): Buffer {
    return makePdf(pages, title);
  }
}
