#!/usr/bin/env bash
# Builds the host in host/build and runs its tests with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S host -B host/build -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build host/build -j2
cd host/build && ctest --output-on-failure
