import type { App } from "../context.js";
import { ARRIVAL_KINDS, arrive } from "./arrive.js";

/** Demo mode: one arrival every 45 to 75 seconds, of a kind chosen at random. */
export function startDemo(app: App): () => void {
  let timer: NodeJS.Timeout | null = null;
  const next = () => {
    timer = setTimeout(
      () => {
        const kind = ARRIVAL_KINDS[Math.floor(Math.random() * ARRIVAL_KINDS.length)];
        try {
          const made = arrive(app, { kind });
          app.log(`demo: ${kind} arrived (${made.id})`);
        } catch (err) {
          app.log(`demo: ${kind} could not arrive: ${(err as Error).message}`);
        }
        next();
      },
      45_000 + Math.random() * 30_000,
    );
  };
  next();
  return () => {
    if (timer) clearTimeout(timer);
  };
}
