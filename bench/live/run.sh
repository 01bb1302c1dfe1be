#!/usr/bin/env bash
# Event to notification: from a text arriving at the stand-in to the notification in the window,
# median and worst of 20 arrivals, with the live stream held and with it refused (poll only).
set -euo pipefail
cd "$(dirname "$0")/../.."

SERVICE_PORT=${BENCH_SERVICE_PORT:-3998}
UI_PORT=${BENCH_UI_PORT:-4998}
OUT=dist-bench-live
SERVICE="http://127.0.0.1:${SERVICE_PORT}"
UI="http://127.0.0.1:${UI_PORT}"

VITE_PORTAL_ORIGIN="$SERVICE" VITE_OUT_DIR="$OUT" npx vite build --logLevel warn

# Each server runs in a process group of its own, so stopping it stops what npx started under it.
setsid npx tsx service/src/main.ts --port "$SERVICE_PORT" --quiet >/dev/null 2>&1 &
service_pid=$!
setsid npx vite preview --outDir "$OUT" --port "$UI_PORT" --strictPort --host 127.0.0.1 >/dev/null 2>&1 &
ui_pid=$!
stop() {
  kill -- "-$service_pid" "-$ui_pid" 2>/dev/null || true
}
trap stop EXIT

for _ in $(seq 1 120); do
  if curl -fsS "$SERVICE/healthz" >/dev/null 2>&1 && curl -fsS "$UI" >/dev/null 2>&1; then break; fi
  sleep 0.5
done

npx tsx bench/live/latency.ts --service "$SERVICE" --ui "$UI"
