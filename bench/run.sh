#!/usr/bin/env bash
# make bench: builds an optimised qorvamel into build-bench/ and measures it side by side with
# less (viewing, terminal traffic, memory) and data2inc (conversion). Prints one table and
# writes it, with the machine it ran on, to bench/results.md. Extra arguments go to drive.py
# (e.g. --runs 11, --sizes 1000 8000, or --profile view --wrap 'perf record -g -o FILE').
set -euo pipefail
cd "$(dirname "$0")/.."

for need in /usr/bin/python3 /usr/bin/less /usr/bin/data2inc /usr/bin/time; do
  [[ -x $need ]] ||
    { echo "bench: $need is missing (Debian: python3, less, fp-utils, time)" >&2; exit 1; }
done
/usr/bin/python3 -c 'import pyte' 2>/dev/null ||
  { echo "bench: Debian's python3-pyte is missing (apt-get install python3-pyte)" >&2; exit 1; }

build="build-bench"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQORVAMEL_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target qorvamel >/dev/null

exec /usr/bin/python3 bench/drive.py --bin "$build/qorvamel" --work "$build/bench" \
  --results bench/results.md "$@" </dev/null
