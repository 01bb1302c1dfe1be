#!/usr/bin/env bash
# Builds the host in host/build and runs all of its tests with CTest: the GoogleTest tables of
# host/core and the updater, and the integration run of the real binary inside a private desktop
# session (Xvfb, a session bus, gnome-keyring, dunst and a tray watcher; see
# host/tests/integration/session.sh). The last lines are CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."

# The same settings as `make host`, so switching between the two does not rebuild everything.
cmake -S host -B host/build -DCMAKE_BUILD_TYPE=Release -DVELMARO_UI_DIR="$PWD/dist" >/dev/null
echo "test-host: building the host (log: host/build/build.log)"
if ! cmake --build host/build -j2 >host/build/build.log 2>&1; then
  grep -E 'error|Error' host/build/build.log | head -40
  echo "test-host: the build failed" >&2
  exit 1
fi

# Self-update end to end first (a host at this version updates itself from the stand-in's signed
# feed), so that CTest's summary stays the last thing printed; either failing fails the run.
update_status=0
if [ -f scripts/test-update.sh ]; then
  BUILD_DIR=host/build bash scripts/test-update.sh || update_status=$?
  [ "$update_status" -eq 0 ] || echo "test-host: the self-update run failed ($update_status); the host's tests follow" >&2
fi

bash host/tests/integration/session.sh ctest --test-dir host/build --output-on-failure
exit "$update_status"
