#!/usr/bin/env bash
# Fails when any C++ source of the host is not formatted as host/.clang-format says.
# `scripts/check-cpp-format.sh --fix` rewrites the files instead.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files --cached --others --exclude-standard -- 'host/*.cpp' 'host/*.h' 'bench/host/*.cpp' 'bench/host/*.h')
if [ ${#files[@]} -eq 0 ]; then
  exit 0
fi
if [ "${1:-}" = "--fix" ]; then
  clang-format -i --style=file:host/.clang-format "${files[@]}"
else
  clang-format --dry-run -Werror --style=file:host/.clang-format "${files[@]}"
fi
