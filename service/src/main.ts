import { resolve } from "node:path";
import type { ServiceOptions } from "./context.js";
import { createService, defaultOptions } from "./server.js";
import { startDemo } from "./sim/demo.js";

const USAGE = `Usage: tsx service/src/main.ts [--port N] [--host ADDRESS] [--demo] [--quiet]
                                   [--data-dir DIR] [--release-dir DIR]
  --port N           listen on port N (default 3000; 0 picks a free one)
  --host ADDRESS     listen on ADDRESS (default 127.0.0.1)
  --demo             make something arrive every minute or so
  --quiet            no line per request
  --data-dir DIR     where generated recordings are kept (default service/.data)
  --release-dir DIR  serve the release in DIR/release.json on the update feed`;

export function parseArgs(argv: string[]): ServiceOptions {
  const options = defaultOptions();
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    const value = () => {
      const next = argv[++i];
      if (next === undefined) throw new Error(`${arg} needs a value`);
      return next;
    };
    switch (arg) {
      case "--port": {
        const port = Number(value());
        if (!Number.isInteger(port) || port < 0 || port > 65535) throw new Error("--port must be 0 to 65535");
        options.port = port;
        break;
      }
      case "--host":
        options.host = value();
        break;
      case "--demo":
        options.demo = true;
        break;
      case "--quiet":
        options.quiet = true;
        break;
      case "--data-dir":
        options.dataDir = resolve(value());
        break;
      case "--release-dir":
        options.releaseDir = resolve(value());
        break;
      case "--help":
      case "-h":
        console.log(USAGE);
        process.exit(0);
        break;
      default:
        throw new Error(`unknown option ${arg}`);
    }
  }
  return options;
}

async function main(): Promise<void> {
  let options: ServiceOptions;
  try {
    options = parseArgs(process.argv.slice(2));
  } catch (err) {
    console.error(`${(err as Error).message}\n${USAGE}`);
    process.exit(2);
  }
  const log = (line: string) => console.log(`${new Date().toISOString()} ${line}`);
  const service = createService(options, log);
  const port = await service.listen().catch((err: NodeJS.ErrnoException) => {
    console.error(
      err.code === "EADDRINUSE"
        ? `Port ${options.port} on ${options.host} is taken. Stop whatever holds it, or pass --port.`
        : `Could not listen on ${options.host}:${options.port}: ${err.message}`,
    );
    process.exit(1);
  });
  log(
    `Velmaro stand-in service on http://${options.host}:${port}${options.demo ? " (demo arrivals on)" : ""}`,
  );
  const stopDemo = options.demo ? startDemo(service.app) : () => undefined;

  let stopping = false;
  const stop = (signal: string) => {
    if (stopping) return;
    stopping = true;
    log(`${signal}: stopping`);
    stopDemo();
    void service.close().then(() => process.exit(0));
    setTimeout(() => process.exit(0), 3000).unref();
  };
  // a stand-in that dies on one bad request takes the whole desk down with it: log and carry on
  process.on("uncaughtException", (err) => log(`error: ${err.stack ?? err.message}`));
  process.on("unhandledRejection", (err) => log(`error: ${(err as Error)?.stack ?? String(err)}`));
  process.on("SIGINT", () => stop("SIGINT"));
  process.on("SIGTERM", () => stop("SIGTERM"));
}

void main();
