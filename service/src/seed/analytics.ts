import { buildCall, type CallKind } from "../model/calls.js";
import { addDays, weekdayOf, zoned, zonedIso } from "../model/dates.js";
import type { Seed } from "./context.js";
import { CUSTOMERS } from "./customers.js";

// Three months of ordinary call history behind the recent demo calls, so every analytics period
// has something to show and something to compare with. It starts fifteen days back: nothing in
// it is recent enough to need anybody now.
const FIRST_DAY = 15;
const LAST_DAY = 100;

const MIX: [CallKind, number][] = [
  ["answered", 48],
  ["missed", 11],
  ["voicemail", 9],
  ["outgoing", 16],
  ["internal", 6],
  ["forwarded", 4],
  ["ai", 6],
];

/** A small seeded generator, so the history is the same on every run. */
function random(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function pick(rand: () => number): CallKind {
  const total = MIX.reduce((sum, [, w]) => sum + w, 0);
  let roll = rand() * total;
  for (const [kind, weight] of MIX) {
    roll -= weight;
    if (roll < 0) return kind;
  }
  return "answered";
}

export const seedCallHistory: Seed = (state, ctx) => {
  let tenantSeed = 7;
  for (const biz of state.businesses.values()) {
    const rand = random((tenantSeed += 101));
    const tz = biz.tenant.timezone;
    const today = zoned(ctx.now, tz).ymd;
    const customers = CUSTOMERS[biz.tenant.id] ?? [];
    const staff = biz.people.filter((p) => p.extension);
    if (customers.length === 0 || staff.length < 2) continue;
    for (let back = FIRST_DAY; back <= LAST_DAY; back++) {
      const ymd = addDays(today, -back);
      const weekday = weekdayOf(ymd);
      const count =
        weekday === 0
          ? Math.floor(rand() * 2)
          : weekday === 6
            ? Math.floor(rand() * 3)
            : 3 + Math.floor(rand() * 6);
      for (let i = 0; i < count; i++) {
        const kind = pick(rand);
        const who = customers[Math.floor(rand() * customers.length)];
        const person = staff[Math.floor(rand() * staff.length)];
        const other = staff.find((p) => p !== person)!;
        // most calls come in office hours, a few early or late
        const minute = 7 * 60 + Math.floor(rand() * 11 * 60);
        const talked = kind === "missed" || kind === "voicemail" ? null : 30 + Math.floor(rand() * 400);
        biz.calls.push(
          buildCall(biz, {
            id: ctx.id("c"),
            kind,
            startedAt: zonedIso(ymd, minute, tz),
            number: who.number,
            name: who.name || null,
            personId: kind === "missed" || kind === "voicemail" || kind === "ai" ? undefined : person.id,
            otherPersonId: kind === "internal" ? other.id : undefined,
            duration: talked ?? 10 + Math.floor(rand() * 30),
          }),
        );
      }
    }
  }
};
