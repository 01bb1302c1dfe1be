#!/usr/bin/env bash
# Starts the stand-in service, then the application against it: the native host when it was
# built, else the UI in a browser window (app mode) served by Vite's preview server.
set -euo pipefail
cd "$(dirname "$0")/.."
PORT="${PORT:-3000}"

if ! curl -fsS "http://127.0.0.1:$PORT/healthz" >/dev/null 2>&1; then
  node_modules/.bin/tsx service/src/main.ts --port "$PORT" --demo &
  SERVICE_PID=$!
  trap 'kill $SERVICE_PID 2>/dev/null || true' EXIT
  for _ in $(seq 1 100); do
    curl -fsS "http://127.0.0.1:$PORT/healthz" >/dev/null 2>&1 && break
    sleep 0.1
  done
fi

if [ -x host/build/velmaro-desk ]; then
  host/build/velmaro-desk "$@"
else
  npx vite preview --bypass-lock --port 1420 --strictPort --host 127.0.0.1 &
  PREVIEW_PID=$!
  trap 'kill ${SERVICE_PID:-} $PREVIEW_PID 2>/dev/null || true' EXIT
  sleep 1
  chromium --app=http://127.0.0.1:1420/ --user-data-dir="$(mktemp -d)" --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync ${CHROMIUM_FLAGS:-} || true
fi
