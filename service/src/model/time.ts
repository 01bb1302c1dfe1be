/** "Today, 9:41 AM", "Yesterday, 4:05 PM" or "Mon, Dec 8, 4:05 PM", in the business's own time. */
export function displayAt(ms: number, timeZone: string, now: number): string {
  return words(ms, timeZone, now).replace(/\u202f/g, " ");
}

function words(ms: number, timeZone: string, now: number): string {
  const day = (t: number) => new Intl.DateTimeFormat("en-CA", { timeZone }).format(t);
  const clock = new Intl.DateTimeFormat("en-US", { timeZone, hour: "numeric", minute: "2-digit" }).format(ms);
  if (day(ms) === day(now)) return `Today, ${clock}`;
  if (day(ms) === day(now - 24 * 3600_000)) return `Yesterday, ${clock}`;
  const date = new Intl.DateTimeFormat("en-US", {
    timeZone,
    weekday: "short",
    month: "short",
    day: "numeric",
  }).format(ms);
  return `${date}, ${clock}`;
}
