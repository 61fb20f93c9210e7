#!/usr/bin/env bash
# make bench: builds an optimised qorvamel into build-bench/ and measures it side by side with
# less (viewing: first frame, last page, terminal bytes, memory) and data2inc (conversion time
# and memory). Prints the tables and writes them, with the machine they ran on, to
# bench/results.md. Extra arguments go to drive.py (e.g. --runs 11, --sizes 1000 8000, or
# --profile view --wrap 'perf record -g -o FILE'). Not part of `make test`: timing is no test.
set -euo pipefail
cd "$(dirname "$0")/.."

missing() {
  local need
  for need in /usr/bin/python3 /usr/bin/less /usr/bin/data2inc /usr/bin/time /usr/bin/cmake; do
    [[ -x $need ]] || return 0
  done
  ! /usr/bin/python3 -c 'import pyte' 2>/dev/null
}
if missing; then
  if [[ $(id -u) -eq 0 ]] || sudo -n true 2>/dev/null; then
    echo "bench: installing what it needs (.ci/install-deps bench)" >&2
    bash .ci/install-deps bench
  else
    echo "bench: less, data2inc, /usr/bin/time or python3-pyte is missing;" \
      "run: sudo bash .ci/install-deps bench" >&2
    exit 1
  fi
fi

build="build-bench"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQORVAMEL_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target qorvamel >/dev/null

exec /usr/bin/python3 bench/drive.py --bin "$build/qorvamel" --work "$build/bench" \
  --results bench/results.md "$@" </dev/null
