// Makes one thing happen on a running stand-in service:
//   npx tsx service/src/sim.ts <text|call|voicemail|chat|fax> [tenant] [--port N]
//   npx tsx service/src/sim.ts forwarding-unconfirmed [tenant] [--port N]
import { ARRIVAL_KINDS, type ArrivalKind } from "./sim/arrive.js";

const UNCONFIRMED = "forwarding-unconfirmed";

async function main(): Promise<void> {
  const args = process.argv.slice(2);
  let port = 3000;
  const rest: string[] = [];
  for (let i = 0; i < args.length; i++) {
    if (args[i] === "--port") port = Number(args[++i]);
    else rest.push(args[i]);
  }
  const [kind, tenant] = rest;
  const known = ARRIVAL_KINDS.includes(kind as ArrivalKind) || kind === UNCONFIRMED;
  if (!known || !Number.isInteger(port)) {
    console.error(
      `Usage: npx tsx service/src/sim.ts <${[...ARRIVAL_KINDS, UNCONFIRMED].join("|")}> [tenant] [--port N]`,
    );
    process.exit(2);
  }
  const [path, body] =
    kind === UNCONFIRMED
      ? [`/__sim/${UNCONFIRMED}`, tenant ? { tenant } : {}]
      : ["/__sim/arrive", { kind, ...(tenant ? { tenant } : {}) }];
  let res: Response;
  try {
    res = await fetch(`http://127.0.0.1:${port}${path}`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });
  } catch {
    console.error(`Nothing answers on port ${port}. Start the service first (make service).`);
    process.exit(1);
  }
  const answer = (await res.json().catch(() => ({}))) as { error?: { message?: string } };
  if (!res.ok) {
    console.error(answer.error?.message ?? `The service answered ${res.status}.`);
    process.exit(1);
  }
  console.log(JSON.stringify(answer));
}

void main();
