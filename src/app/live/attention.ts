/**
 * The Messaging attention counts, one store for the window: the navigation's Messaging count
 * before the first badges answer, and the Messaging tabs. It has no timer of its own: the live
 * look gives it a beat on every look.
 */
import { useEffect, useSyncExternalStore } from "react";
import type { DeskClient } from "../../api/client";
import { getAttention, type AttentionRecord } from "../../api/live";
import { ListenerSet } from "../../platform/listeners";
import { useSession } from "../session";

/** An answer younger than this is fresh enough for a new subscriber. */
export const FRESH_MS = 5_000;
/** The same bound as a look: a half-open connection must not hold the one ask for ever. */
export const ATTENTION_LIMIT_MS = 30_000;

export type AttentionClient = Pick<DeskClient, "tryGet">;

export function createAttention(win: Window | null = typeof window === "undefined" ? null : window) {
  let record: AttentionRecord | null = null;
  let watched: string | null = null;
  let client: AttentionClient | null = null;
  let answeredAt = 0;
  let epoch = 0;
  let asking: { epoch: number; done: Promise<void> } | null = null;
  const members = new Set<object>();
  const watchers = new ListenerSet<AttentionRecord | null>();

  const publish = (next: AttentionRecord | null) => {
    record = next;
    watchers.emit(record);
  };

  function ask(): Promise<void> {
    const c = client;
    const tenant = watched;
    if (!c || !tenant || members.size === 0) return Promise.resolve();
    // One request at a time: an ask while one is in flight shares its answer.
    if (asking && asking.epoch === epoch) return asking.done;
    const mine = epoch;
    const ctl = new AbortController();
    const limit = setTimeout(() => ctl.abort(), ATTENTION_LIMIT_MS);
    const done = getAttention(c, tenant, { signal: ctl.signal })
      .then((answer) => {
        // A failed ask keeps the previous record; an answer for a business left meanwhile is dropped.
        if (answer && mine === epoch) {
          answeredAt = Date.now();
          publish(answer);
        }
      })
      .finally(() => {
        clearTimeout(limit);
        if (asking?.done === done) asking = null;
      });
    asking = { epoch: mine, done };
    return done;
  }

  function join(c: AttentionClient, tenant: string): () => void {
    if (tenant !== watched) {
      // Cleared before any request: one business's counts never show under another's name.
      watched = tenant;
      epoch += 1;
      answeredAt = 0;
      publish(null);
    }
    client = c;
    const member = {};
    members.add(member);
    if (!record || Date.now() - answeredAt > FRESH_MS) void ask();
    // Leaving only unsubscribes: the last record stays for a quick return to the same business.
    return () => {
      members.delete(member);
    };
  }

  return {
    join,
    /** Asks now: after sending a text or a chat message, or opening a conversation. */
    refresh: (): Promise<void> => ask(),
    /** The live look's beat: nothing draws the number while nobody can see the window. */
    beat: (): void => {
      if (win?.document?.visibilityState === "hidden") return;
      void ask();
    },
    get: (): AttentionRecord | null => record,
    watching: (): string | null => watched,
    subscribe: (fn: (rec: AttentionRecord | null) => void) => watchers.add(fn),
  };
}

export type Attention = ReturnType<typeof createAttention>;

const attention = createAttention();

export const refreshAttention = (): Promise<void> => attention.refresh();
export const attentionBeat = (): void => attention.beat();

function useJoinedAttention(): string | null {
  const session = useSession();
  const client = session.phase === "ready" ? session.client : null;
  const tenant = session.phase === "ready" ? session.tenantId : null;
  useEffect(() => {
    if (!client || !tenant) return;
    return attention.join(client, tenant);
  }, [client, tenant]);
  return tenant;
}

/** The Messaging attention record for the open business, or none. */
export function useAttention(): AttentionRecord | null {
  const tenant = useJoinedAttention();
  const rec = useSyncExternalStore(attention.subscribe, attention.get, attention.get);
  return tenant && attention.watching() === tenant ? rec : null;
}

/** Keeps the store subscribed for the open business (the shell, through the live look). */
export function useAttentionRunning(): void {
  useJoinedAttention();
}
