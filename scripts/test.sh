#!/usr/bin/env bash
# Builds everything in the sanitizer Debug configuration and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# ccache, when present, keeps unchanged objects across clean clones on the same machine.
LAUNCHER=()
if command -v ccache >/dev/null; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fi
cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNORVA_SANITIZE=ON "${LAUNCHER[@]}" >/dev/null
cmake --build build/debug
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build/debug --output-on-failure -LE fuzz -j "$(nproc)"
