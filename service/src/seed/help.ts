import { HARBOR, LAKESIDE } from "./accounts.js";
import { DAY, type Seed } from "./context.js";

const POLICY =
  "The report holds no conversations, callers' names or message text: only the facts above. Send it to your provider when they ask for it.";

export const seedHelp: Seed = (state, ctx) => {
  const harbor = state.businesses.get(HARBOR);
  if (harbor) {
    harbor.help = {
      issues: [],
      provider: {
        published: true,
        name: "Bayline Voice",
        support_email: "support@baylinevoice.example",
        support_phone: "+18005550123",
      },
      diagnosticsPolicy: POLICY,
    };
    harbor.phoneSystem = {
      configured: true,
      live: { version: 12, published_at: ctx.ago(9 * DAY) },
      hasUnpublishedChanges: false,
      numbers: [
        { e164: "+12395550100", goes_to: "Business hours, then the Front desk ring group" },
        // a person the published phone system rings directly cannot be removed until this changes
        { e164: "+12395550103", goes_to: "Dr. Priya Lee" },
        { e164: "+12395550109", goes_to: "Office fax" },
      ],
      editingWhy:
        "Bayline Voice looks after the phone system with you: changes are made on the Velmaro website.",
    };
  }
  const lakeside = state.businesses.get(LAKESIDE);
  if (lakeside) {
    lakeside.help = {
      issues: [
        {
          what: "(312) 555-0145 has no 911 address",
          why: "An emergency call from that number would reach the dispatcher without a street address. Add one on the Velmaro website.",
        },
      ],
      provider: { published: false, name: "", support_email: "", support_phone: "" },
      diagnosticsPolicy: POLICY,
    };
    lakeside.phoneSystem = {
      configured: true,
      live: { version: 3, published_at: ctx.ago(40 * DAY) },
      hasUnpublishedChanges: true,
      numbers: [
        { e164: "+13125550100", goes_to: "Dispatch ring group" },
        { e164: "+13125550145", goes_to: "Mike Dunn" },
        { e164: "+13125550109", goes_to: "Office fax" },
      ],
      editingWhy: null,
    };
  }
};
