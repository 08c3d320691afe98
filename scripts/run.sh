#!/usr/bin/env bash
# Builds the release configuration, creates the embedded demo database when absent, runs the host.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target norva-host norvadb
DB="${NORVA_DB:-$PWD/demo-db}"
if [ ! -f "$DB/NORVA.db" ]; then
  echo "Creating the demo database in $DB"
  build/release/hostdb/norvadb create "$DB" --demo
fi
exec build/release/host/norva-host --db "$DB" "$@"
