import { HARBOR, LAKESIDE } from "./accounts.js";
import type { Seed } from "./context.js";

export const seedGreeting: Seed = (state) => {
  const harbor = state.businesses.get(HARBOR);
  if (harbor) {
    harbor.greetingVoice = "en-us";
    harbor.greetings["p-priya"] = {
      mode: "text",
      text: "Hi, you've reached Dr. Priya Lee at Harbor Dental Care. Please leave your name and number after the tone.",
      state: "active",
      detail: null,
    };
    harbor.greetings["p-casey"] = {
      mode: "text",
      text: "You've reached billing. Leave your account number and we will call you back today.",
      state: "failed",
      detail: "The phone system did not take the last change. Save it again to retry.",
    };
  }
  // Lakeside has not chosen a voice yet, so only the standard greeting can be used there
  const lakeside = state.businesses.get(LAKESIDE);
  if (lakeside) lakeside.greetingVoice = null;
};
