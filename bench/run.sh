#!/usr/bin/env bash
# make bench: builds an optimised qorvamel into build-bench/ and measures it side by side with
# less (viewing: first frame, last page, terminal bytes, memory) and data2inc (conversion time
# and memory), and the portable unit's scroll, compiled with fpc, beside less (terminal bytes).
# Prints the tables and writes them, with the machine they ran on, to bench/results.md. Extra
# arguments go to drive.py (e.g. --runs 11, --sizes 1000 8000, or --profile view --wrap
# 'perf record -g -o FILE'). Not part of `make test`: timing is no test.
set -euo pipefail
cd "$(dirname "$0")/.."

# The peers and the build tools; nothing is installed when all is there.
bash .ci/install-deps bench

build="build-bench"
mkdir -p "$build"
# The build's own output goes to a log, shown only when the build fails.
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQORVAMEL_TESTS=OFF &&
  cmake --build "$build" -j "$(nproc)" --target qorvamel; } >"$build/build.log" 2>&1; then
  cat "$build/build.log" >&2
  echo "bench: the build failed" >&2
  exit 1
fi

# The floor of the first frame: a program that only reads and counts the text before it.
cc -O2 -static -o "$build/floor" bench/floor.c

exec /usr/bin/python3 bench/drive.py --bin "$build/qorvamel" --floor "$build/floor" \
  --work "$build/bench" --results bench/results.md "$@" </dev/null
