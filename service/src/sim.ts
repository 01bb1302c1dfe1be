// Makes one thing arrive on a running stand-in service:
//   npx tsx service/src/sim.ts <text|call|voicemail|chat|fax> [tenant] [--port N]
import { ARRIVAL_KINDS, type ArrivalKind } from "./sim/arrive.js";

async function main(): Promise<void> {
  const args = process.argv.slice(2);
  let port = 3000;
  const rest: string[] = [];
  for (let i = 0; i < args.length; i++) {
    if (args[i] === "--port") port = Number(args[++i]);
    else rest.push(args[i]);
  }
  const [kind, tenant] = rest;
  if (!ARRIVAL_KINDS.includes(kind as ArrivalKind) || !Number.isInteger(port)) {
    console.error(`Usage: npx tsx service/src/sim.ts <${ARRIVAL_KINDS.join("|")}> [tenant] [--port N]`);
    process.exit(2);
  }
  let res: Response;
  try {
    res = await fetch(`http://127.0.0.1:${port}/__sim/arrive`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ kind, ...(tenant ? { tenant } : {}) }),
    });
  } catch {
    console.error(`Nothing answers on port ${port}. Start the service first (make service).`);
    process.exit(1);
  }
  const body = (await res.json().catch(() => ({}))) as { error?: { message?: string } };
  if (!res.ok) {
    console.error(body.error?.message ?? `The service answered ${res.status}.`);
    process.exit(1);
  }
  console.log(JSON.stringify(body));
}

void main();
