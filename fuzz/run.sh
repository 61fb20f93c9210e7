#!/usr/bin/env bash
# Builds every fuzz target with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# (CMake's QORVAMEL_FUZZ, into build-fuzz/), then runs each for FUZZ_SECONDS (default 60) on a copy
# of its seed corpus in fuzz/corpus/<target>/. New corpus entries stay in a temporary directory; a
# crashing input is kept in build-fuzz/crashes/<target>/. Exits non-zero if any target fails to
# build or crashes.
set -euo pipefail
cd "$(dirname "$0")/.."

cxx=${FUZZ_CXX:-clang++}
seconds=${FUZZ_SECONDS:-60}
out=build-fuzz

if ! command -v "$cxx" >/dev/null; then
  echo "fuzz: $cxx not found (install clang and libclang-rt-dev)" >&2
  exit 1
fi

echo "fuzz: building the fuzz targets with $cxx"
cmake -S . -B "$out" -DCMAKE_CXX_COMPILER="$cxx" -DQORVAMEL_FUZZ=ON -DQORVAMEL_TESTS=OFF \
  -DQORVAMEL_WERROR=ON >/dev/null
cmake --build "$out" --target fuzzers -j "$(nproc)" -- --no-print-directory >/dev/null ||
  { echo "fuzz: build failed" >&2; exit 1; }
targets=()
for binary in "$out"/fuzz/*_fuzz; do
  name=$(basename "$binary")
  targets+=("${name%_fuzz}")
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "fuzz: running ${targets[*]} for ${seconds}s each"
declare -A pids
for target in "${targets[@]}"; do
  rm -rf "${out:?}/crashes/$target"
  mkdir -p "$work/$target" "$out/crashes/$target"
  cp fuzz/corpus/"$target"/* "$work/$target/"
  "$out/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$out/crashes/$target/" "$work/$target" \
    </dev/null >"$work/$target.log" 2>&1 &
  pids[$target]=$!
done

failed=()
for target in "${targets[@]}"; do
  if wait "${pids[$target]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
    echo "fuzz: $target passed (${runs:-?} runs, corpus $(find "$work/$target" -type f | wc -l) entries)"
  else
    failed+=("$target")
    echo "fuzz: $target FAILED; its log follows; the input is in $out/crashes/$target/" >&2
    cat "$work/$target.log" >&2
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz: failed: ${failed[*]}" >&2; exit 1; }
