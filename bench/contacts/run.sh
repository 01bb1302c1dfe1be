#!/usr/bin/env bash
# 500 contacts in the real window: how long the list takes to show a search keystroke and a new sort
# order, at 25 and 100 rows a page, and how long a 5 000-row import analysis takes to reach the
# screen. Prints a table; nothing here fails on a slow figure.
set -euo pipefail
cd "$(dirname "$0")/../.."
npx tsx bench/contacts/render.ts "$@"
