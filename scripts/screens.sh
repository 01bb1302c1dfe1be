#!/usr/bin/env bash
# Saves every screen at 380, 800 and 1300 px in light and dark (scripts/screens.mjs says how).
set -euo pipefail
cd "$(dirname "$0")/.."
exec node scripts/screens.mjs "$@"
