// Re-render cost of the call history with 200 calls loaded (the service's cap), in Debian's
// Chromium against the built UI and the stand-in. The list answer is replaced by 200 generated
// calls, so the figure does not depend on the demo data; everything else is the real window.
import { arg, run, listLines, measureList, ownerPage, printTable, standUp } from "../harness";

const ROUNDS = Number(arg("rounds", "20"));
const CALLS = 200;

const NAMES = ["Maria Lopez", "Daniel Price", "Helen Brooks", "James Okafor", "Grace Bell", "Priya Shah", ""];
const OUTCOMES = [
  { label: "Answered", tone: "ok", human: "answered" },
  { label: "Missed", tone: "err", human: "unanswered" },
  { label: "Left a message", tone: "warn", human: "unanswered", voicemail: "message_left" },
  { label: "Handled by AI", tone: "ai", human: "ai" },
];

/** 200 calls with every column filled in, newest first, a minute apart. */
function calls(now: number) {
  return Array.from({ length: CALLS }, (_, i) => {
    const o = OUTCOMES[i % OUTCOMES.length];
    const number = `+1239555${String(1000 + ((i * 37) % 9000)).padStart(4, "0")}`;
    const recorded = i % 3 === 0;
    return {
      id: `bench-${i}`,
      from_name: NAMES[i % NAMES.length] || null,
      from_number: number,
      to_number: "+12395550100",
      started_at: new Date(now - i * 60_000 * 37).toISOString(),
      duration: 20 + ((i * 53) % 600),
      classification: {
        direction_label: "Incoming",
        outcome_label: o.label,
        outcome_tone: o.tone,
        note: null,
        arrow: "in",
        human_answer: o.human,
        voicemail: o.voicemail ?? null,
        received: true,
        evidence: null,
        conversation_seconds: o.human === "answered" ? 15 + ((i * 29) % 500) : null,
      },
      answered_by: o.human === "answered" ? { who: "Sam Rivera", device: "Desk phone · ext. 102" } : null,
      person: null,
      ai: o.human === "ai" ? { name: "Ava", state: "answered" } : null,
      reached: null,
      flagged: i % 17 === 0,
      recorded,
      playable: recorded,
      recording_secs: recorded ? 14 : null,
      call_back: number,
      sentiment: i % 2 ? { label: "Positive", tone: "ok" } : null,
      summary: i % 4 === 0 ? `Caller ${i} asked about an appointment and a follow-up text.` : null,
      language: i % 4 === 0 ? "en" : null,
    };
  });
}

async function main(): Promise<void> {
  const stand = await standUp(arg("service-port", "3996"), arg("ui-port", "4996"), "dist-bench-calls");
  try {
    const now = Date.now();
    const page = await ownerPage(stand, "Harbor Dental Care", (p) =>
      p.route(/\/api\/desk\/v1\/t\/[^/]+\/calls\?/, (route) =>
        route.fulfill({
          contentType: "application/json",
          body: JSON.stringify({
            calls: calls(now),
            scope: "business",
            totals: { all: String(CALLS) },
            can_flag: true,
            can_summarise: true,
            can_call: true,
            can_download_recordings: true,
          }),
        }),
      ),
    );
    await page.locator(".nav-item", { hasText: "Calls" }).first().click();
    await page.locator(".calls-table tbody tr").first().waitFor();

    const rows: string[][] = [];
    for (const perPage of [25, 100] as const) {
      console.error(`measuring at ${perPage} rows a page…`);
      const f = await measureList(page, {
        rows: ".calls-table tbody tr",
        watched: ".calls-table tbody",
        typed: "maria",
        perPage,
        rounds: ROUNDS,
      });
      rows.push(...listLines(f, perPage));
    }
    printTable("Calls list, 200 calls", rows, ROUNDS);
  } finally {
    await stand.close();
  }
}

run(main);
