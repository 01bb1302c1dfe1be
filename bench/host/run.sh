#!/usr/bin/env bash
# The host's start-up and memory benchmark (bench/host/startup_memory.py). Builds the host in
# release mode with the UI embedded and a bare WebKitGTK window as the floor, starts the stand-in
# service when none answers on 127.0.0.1:3000, and prints the table from inside a private desktop
# session (Xvfb, session bus, keyring). Extra arguments go to startup_memory.py (--starts N ...).
set -euo pipefail
cd "$(dirname "$0")/../.."

# The UI as the host embeds it now (what `make host` builds too).
npx vite build --logLevel warn
mkdir -p host/build/bench
cmake -S host -B host/build -DCMAKE_BUILD_TYPE=Release -DVELMARO_UI_DIR="$PWD/dist" >/dev/null
if ! cmake --build host/build -j2 --target velmaro-desk >host/build/bench/build.log 2>&1; then
  tail -30 host/build/bench/build.log
  exit 1
fi
floor=host/build/bench/blank-window
if [ ! -x "$floor" ] || [ bench/host/blank_window.cpp -nt "$floor" ]; then
  # shellcheck disable=SC2046  # pkg-config's flags are meant to split
  g++ -std=c++20 -O2 -o "$floor" bench/host/blank_window.cpp $(pkg-config --cflags --libs webkit2gtk-4.1)
fi

service=""
cleanup() { if [ -n "$service" ]; then kill -- "-$service" 2>/dev/null || true; fi; }
trap cleanup EXIT
if ! curl -fsS http://127.0.0.1:3000/healthz >/dev/null 2>&1; then
  setsid npx tsx service/src/main.ts --port 3000 >host/build/bench/service.log 2>&1 &
  service=$!
  for _ in $(seq 1 150); do
    curl -fsS http://127.0.0.1:3000/healthz >/dev/null 2>&1 && break
    sleep 0.1
  done
fi

bash host/tests/integration/session.sh /usr/bin/python3 bench/host/startup_memory.py \
  --host host/build/velmaro-desk --floor "$floor" --ui dist "$@"
