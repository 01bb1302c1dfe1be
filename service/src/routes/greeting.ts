import type { TenantCtx } from "../context.js";
import { HttpError, conflict } from "../http/errors.js";
import { bytes } from "../http/reply.js";
import type { Routes } from "../http/routes.js";
import { choice, text } from "../http/validate.js";
import { SpeechUnavailable, speak } from "../media/speech.js";
import { extensionId } from "../model/extensions.js";
import type { Greeting } from "../state/types.js";
import type { VoicemailGreeting } from "../../../src/api/shapes/greeting.js";

export const GREETING_MAX = 600;
/** How long the phone system takes to put a greeting on the mailbox. */
export const GREETING_MS = 3_000;
/** Spoken previews at once, across every business: speech is the one costly thing here. */
const MAX_SPEAKING = 3;
let speaking = 0;

const noVoice = () =>
  conflict("No voice chosen yet. An administrator picks one on the Velmaro website.", { reason: "no_voice" });

function mine(c: TenantCtx): Greeting {
  if (!c.person.extension) {
    throw conflict(
      "You have no extension, so you have no mailbox to greet callers. An owner here can give you one.",
    );
  }
  return (c.biz.greetings[c.person.id] ??= { mode: "standard", text: null, state: "standard", detail: null });
}

const answer = (c: TenantCtx, g: Greeting): VoicemailGreeting =>
  ({
    extensionId: extensionId(c.person.extension),
    extension: c.person.extension,
    mode: g.mode,
    text: g.text,
    state: g.state,
    detail: g.detail,
    voiceReady: !!c.biz.greetingVoice,
  }) satisfies VoicemailGreeting;

async function spoken(words: string): Promise<Buffer> {
  if (speaking >= MAX_SPEAKING) {
    throw new HttpError(503, "busy", "Several greetings are being spoken right now. Try again in a moment.");
  }
  speaking += 1;
  try {
    return await speak(words);
  } catch (err) {
    throw new HttpError(
      503,
      "speech_unavailable",
      err instanceof SpeechUnavailable
        ? "The voice is not available on this service right now, so the greeting can't be spoken."
        : "The greeting could not be spoken. Try again in a moment.",
    );
  } finally {
    speaking -= 1;
  }
}

function readWords(body: Record<string, unknown>): string {
  return text(body, "text", "Your greeting", { max: GREETING_MAX, nonBlank: true });
}

export function registerGreeting(r: Routes): void {
  r.tenant.get("/greeting", (c) => answer(c, mine(c)));

  r.tenant.put("/greeting", async (c) => {
    const g = mine(c);
    const body = await c.json();
    const mode = choice(body, "mode", "The greeting", ["standard", "text"] as const);
    const words = mode === "text" ? readWords(body) : null;
    if (mode === "text" && !c.biz.greetingVoice) throw noVoice();
    g.mode = mode;
    g.text = words ?? g.text;
    g.detail = null;
    if (mode === "standard") {
      g.state = "standard";
      return answer(c, g);
    }
    g.state = "applying";
    const asked = { mode, words };
    const landed = (state: Greeting["state"], detail: string | null) => {
      if (g.mode !== asked.mode || g.text !== asked.words) return;
      g.state = state;
      g.detail = detail;
    };
    // the greeting is really spoken before the phone system is told it plays
    const started = Date.now();
    speak(words!).then(
      () =>
        c.app.scheduler.after(Math.max(0, GREETING_MS - (Date.now() - started)), () =>
          landed("active", null),
        ),
      () =>
        landed(
          "failed",
          "The phone system could not speak your words in the business's voice. Try saving again in a few minutes.",
        ),
    );
    return answer(c, g);
  });

  r.tenant.post("/greeting/preview", async (c) => {
    mine(c);
    const body = await c.json();
    const words = readWords(body);
    if (!c.biz.greetingVoice) throw noVoice();
    return bytes(await spoken(words), "audio/mpeg");
  });
}
