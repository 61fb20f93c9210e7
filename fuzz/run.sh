#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# into build-fuzz/, then runs each for FUZZ_SECONDS (default 60) on a copy of its seed corpus in
# fuzz/corpus/<target>/. New corpus entries stay in a temporary directory; a crashing input is
# kept in build-fuzz/crashes/<target>/. Exits non-zero if any target fails to build or crashes.
set -euo pipefail
cd "$(dirname "$0")/.."

cxx=${FUZZ_CXX:-clang++}
seconds=${FUZZ_SECONDS:-60}
out=build-fuzz
targets=(lines keys unit)
loader="src/text/linetable.cc src/platform/files.cc src/platform/errors.cc src/platform/run.cc"
declare -A sources=(
  [lines]="$loader"
  [keys]="src/console/keys.cc src/console/glyphs.cc"
  [unit]="src/unitgen/unitsource.cc $loader"
)
sanitizers=fuzzer,address,undefined
flags=(-std=c++20 -O1 -g -Wall -Wextra -I. -Isrc -fno-omit-frame-pointer
  -fsanitize="$sanitizers" -fno-sanitize-recover=all)

if ! command -v "$cxx" >/dev/null; then
  echo "fuzz: $cxx not found (install clang and libclang-rt-dev)" >&2
  exit 1
fi

mkdir -p "$out"
echo "fuzz: building ${targets[*]} with $cxx"
for target in "${targets[@]}"; do
  # shellcheck disable=SC2086  # the source lists are word lists
  "$cxx" "${flags[@]}" -o "$out/${target}_fuzz" "fuzz/${target}_fuzz.cc" ${sources[$target]} &
done
build_failed=0
for _ in "${targets[@]}"; do wait -n || build_failed=1; done
if [ "$build_failed" -ne 0 ]; then
  echo "fuzz: build failed" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "fuzz: running each target for ${seconds}s"
declare -A pids
for target in "${targets[@]}"; do
  rm -rf "${out:?}/crashes/$target"
  mkdir -p "$work/$target" "$out/crashes/$target"
  cp fuzz/corpus/"$target"/* "$work/$target/"
  "$out/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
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
