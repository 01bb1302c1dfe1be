#!/usr/bin/env bash
# Runs every benchmark folder's run.sh (bench/<name>/run.sh) and prints each one's table.
# Goals are compared in the tables themselves; nothing here fails on a slow figure.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
for script in bench/*/run.sh; do
  [ -f "$script" ] || continue
  echo "== ${script%/run.sh}"
  bash "$script" || { echo "(failed: $script)"; status=1; }
  echo
done
exit $status
