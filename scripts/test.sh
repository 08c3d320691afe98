#!/usr/bin/env bash
# Builds everything in the sanitizer Debug configuration and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNORVA_SANITIZE=ON >/dev/null
cmake --build build/debug
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build/debug --output-on-failure -LE fuzz -j "$(nproc)"
