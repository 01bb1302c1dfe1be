#!/usr/bin/env bash
# Self-update end to end: the host at version N, with the stand-in's feed offering N+1, finds,
# fetches and verifies it, shows the update line, installs on "Restart now" and comes back at
# N+1 signed in; releases signed by another key, tampered, or not newer are refused.
#
# Uses the host build of scripts/test-host.sh (BUILD_DIR, default host/build): it adds the two
# test programs to that build, so only they are compiled here.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR="${BUILD_DIR:-host/build}"
PORT="${VELMARO_UPDATE_TEST_PORT:-38919}"
ORIGIN="http://127.0.0.1:$PORT"
root="$(mktemp -d -t velmaro-update.XXXXXX)"
service_pid=""
cleanup() {
  if [ -n "$service_pid" ]; then
    kill -- "-$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  if [ -n "${VELMARO_UPDATE_KEEP:-}" ]; then
    echo "test-update: files kept in $root" >&2
  else
    rm -rf "$root"
  fi
}
trap cleanup EXIT

bash scripts/make-release.sh --keys-only

echo "test-update: building the UI with the update schedule in seconds"
build_ui() { VITE_UPDATE_DEMO=1 VITE_PORTAL_ORIGIN="$ORIGIN" VITE_OUT_DIR=dist-update npx vite build --logLevel warn; }
# Vite lets one build of the project run at a time; another one's (a developer's) is waited out.
for attempt in $(seq 1 60); do
  if build_ui 2>"$root/vite.err"; then break; fi
  if ! grep -q "Found another Vite build process" "$root/vite.err" || [ "$attempt" = 60 ]; then
    cat "$root/vite.err" >&2
    exit 1
  fi
  sleep 5
done

echo "test-update: building the host at this version and the next"
[ -f "$BUILD_DIR/CMakeCache.txt" ] || cmake -S host -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake -S host -B "$BUILD_DIR" -DVELMARO_UPDATE_TEST_UI="$PWD/dist-update" -DVELMARO_UPDATE_TEST_PORTAL="$ORIGIN" >/dev/null
cmake --build "$BUILD_DIR" -j2 --target velmaro-desk-update-from velmaro-desk-update-to
from_version="$(sed -n 's/^VELMARO_VERSION:STRING=//p' "$BUILD_DIR/CMakeCache.txt")"
IFS=. read -r major minor patch <<<"$from_version"
to_version="$major.$minor.$((patch + 1))"

bash scripts/make-release.sh --program "$BUILD_DIR/tests/velmaro-desk-update-to" --version "$to_version" \
  --notes "Faster start." --out "$root/good" >/dev/null
bash scripts/make-release.sh --program "$BUILD_DIR/tests/velmaro-desk-update-from" --version "$from_version" \
  --no-gzip --out "$root/old" >/dev/null

mkdir -p "$root/feed"
healthy() { node -e 'fetch(process.argv[1]).then((r) => process.exit(r.ok ? 0 : 1), () => process.exit(1))' "$ORIGIN/healthz"; }
if healthy; then
  echo "test-update: something already answers on $ORIGIN; stop it or set VELMARO_UPDATE_TEST_PORT" >&2
  exit 1
fi
# A process group of its own, so that ending it ends tsx's node child too.
setsid npx tsx service/src/main.ts --port "$PORT" --release-dir "$root/feed" >"$root/service.log" 2>&1 &
service_pid=$!
for _ in $(seq 1 100); do
  healthy && break
  sleep 0.2
done
healthy || { echo "test-update: the stand-in did not start" >&2; cat "$root/service.log" >&2; exit 1; }

echo "test-update: $from_version updates itself to $to_version"
status=0
for scenario in updates_itself installs_at_a_quiet_moment; do
  bash host/tests/integration/session.sh /usr/bin/python3 host/tests/integration/update_test.py "$scenario" \
    --from "$BUILD_DIR/tests/velmaro-desk-update-from" --to "$BUILD_DIR/tests/velmaro-desk-update-to" \
    --from-version "$from_version" --to-version "$to_version" \
    --feed "$root/feed" --good "$root/good" --old "$root/old" || status=1
done
exit "$status"
