#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the project's own sources (the generated
# ones under build/ left out) and fails on any finding. Without arguments it checks every source
# of build/debug/compile_commands.json; with FILE... only those. Two jobs at a time, as the
# machines have two cores; a full run takes about half an hour.
set -euo pipefail
chosen=()
for f in "$@"; do chosen+=("^$(realpath "$f")\$"); done
cd "$(dirname "$0")/.."
scripts/deps.sh
root=$PWD
build=build/debug
if [[ ! -f $build/compile_commands.json ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNORVA_SANITIZE=ON >/dev/null
fi
folders='bench|errordialog|framework|host|hostdb|lookup|platform|plugin|requisitions|session|tests|tools'
files=("^$root/($folders)/")
if ((${#chosen[@]})); then files=("${chosen[@]}"); fi
# The compile commands are GCC's: clang does not know some of its -Wno- options.
exec run-clang-tidy -quiet -j "${NORVA_TIDY_JOBS:-2}" -p "$build" \
  -header-filter="^$root/($folders)/" -extra-arg=-Wno-unknown-warning-option "${files[@]}"
