#!/usr/bin/env bash
# 200 calls in the real window: how long the list takes to show a search keystroke and a new sort
# order, at 25 and 100 rows a page. Prints a table; nothing here fails on a slow figure.
set -euo pipefail
cd "$(dirname "$0")/../.."
npx tsx bench/calls/rerender.ts "$@"
