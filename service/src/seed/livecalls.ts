import type { LiveCall } from "../state/types.js";
import { HARBOR } from "./accounts.js";
import type { Seed, SeedContext } from "./context.js";

/** What the phone server reports right now: a conversation, a caller on hold, one parked and one
 * ringing the front desk. The second business has no live source. */
function harbor(ctx: SeedContext): LiveCall[] {
  const call = (c: Omit<LiveCall, "id">): LiveCall => ({ id: ctx.id("lc"), ...c });
  return [
    call({
      state: "connected",
      startedAt: ctx.ago(4),
      answeredAt: ctx.ago(3.8),
      parked: null,
      from: "+12395550142",
      fromName: "LOPEZ MARIA",
      to: "+12395550100",
      extensions: ["102"],
      direction: "inbound",
    }),
    call({
      state: "held",
      startedAt: ctx.ago(7),
      answeredAt: ctx.ago(6.5),
      parked: null,
      from: "105",
      fromName: "Casey Nguyen",
      to: "+12395550163",
      extensions: ["105"],
      direction: "outbound",
    }),
    call({
      state: "parked",
      startedAt: ctx.ago(3),
      answeredAt: ctx.ago(2.8),
      parked: { since: ctx.ago(1.5), slot: "701" },
      from: "+12395550156",
      fromName: "BELL GRACE",
      to: "+12395550100",
      extensions: [],
      direction: "inbound",
    }),
    call({
      state: "ringing",
      startedAt: ctx.ago(0.2),
      answeredAt: null,
      parked: null,
      from: "+13055550134",
      fromName: null,
      to: "+12395550100",
      extensions: ["600"],
      direction: "inbound",
    }),
  ];
}

export const seedLiveCalls: Seed = (state, ctx) => {
  const biz = state.businesses.get(HARBOR);
  if (biz) biz.liveCalls.push(...harbor(ctx));
};
