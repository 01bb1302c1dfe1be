import { useCallback, useEffect, useRef } from "react";
import type { DeskClient } from "../../api/client";
import { getForwarding, type ForwardingResponse } from "../../api/forwarding";
import { forwardingPhase } from "../../app/forwarding/rules";
import { useSession } from "../../app/session";
import { onSignal, signal } from "../../app/signals";
import { useAction, type Actions } from "../../ui/kit/action";
import { useLoad, type Load } from "../../ui/kit/load";
import { useEvery, useOnWake } from "../../ui/kit/timers";

export const LOAD_FALLBACK = "Forwarding could not be loaded.";
export const WRITE_FALLBACK = "That did not work.";
/** While the phone system has not confirmed, the area looks again this often. */
export const PENDING_READ_MS = 3_000;

export interface ForwardingArea {
  load: Load<ForwardingResponse>;
  act: Actions;
  client: DeskClient;
  tenant: string;
  /**
   * Every write goes this one way: busy under `key`, the notes cleared; then the service's
   * sentence, `done` (back to idle and the like), a fresh read and the `forwarding` signal, or the
   * sentence of the refusal with nothing else changed. True when the service accepted.
   */
  write: (fn: () => Promise<unknown>, key: string, done?: () => void) => Promise<boolean>;
}

/** The Forwarding area's reads and writes, with the pending re-reads and the signal. */
export function useForwardingArea(): ForwardingArea {
  const { client, tenantId, can } = useSession();
  const load = useLoad((sig) => getForwarding(client, tenantId ?? "", { signal: sig }), [client, tenantId], {
    fallback: LOAD_FALLBACK,
    allowed: tenantId !== null && can("numbers.view"),
  });
  const pending = load.data !== null && forwardingPhase(load.data.state) === "turning_on";
  useEvery(load.quiet, pending ? PENDING_READ_MS : null);
  useOnWake(load.quiet);
  const { fresh, reload } = load;
  // The banner raises it after its own stop. This area raises it too, after every write that it
  // has already read again for, so it does not answer its own.
  const raising = useRef(false);
  useEffect(
    () =>
      onSignal("forwarding", () => {
        if (!raising.current) fresh();
      }),
    [fresh],
  );

  const act = useAction();
  const { run } = act;

  // "Asked for, calls still ring here" is history once the phone system has answered; a sentence
  // said since (a stop, a saved destination) is not.
  const phase = load.data ? forwardingPhase(load.data.state) : null;
  const asked = useRef<{ phase: typeof phase; note: string | null }>({ phase, note: null });
  const { ok, clear } = act;
  useEffect(() => {
    const was = asked.current;
    if (phase === "turning_on" && was.phase !== "turning_on") was.note = ok;
    if (was.phase === "turning_on" && phase !== "turning_on" && ok !== null && ok === was.note) clear();
    was.phase = phase;
  }, [phase, ok, clear]);

  const write = useCallback(
    async (fn: () => Promise<unknown>, key: string, done?: () => void) => {
      const result = await run(fn, { fallback: WRITE_FALLBACK, key });
      if (!result?.ok) return false;
      done?.();
      void reload();
      raising.current = true;
      try {
        signal("forwarding");
      } finally {
        raising.current = false;
      }
      return true;
    },
    [run, reload],
  );
  return { load, act, write, client, tenant: tenantId ?? "" };
}
