#!/usr/bin/env bash
# The GoogleTest suites of the portable code, cross-built for Windows with mingw-w64 (GoogleTest
# from Debian's source) and run under wine through ctest and the cross-compiling emulator.
# Usage: suites_test.sh SOURCE_DIR BUILD_DIR WINE_PREFIX, or SOURCE_DIR BUILD_DIR --build-only,
# which make test runs before the suites so that no test waits for the compiler. Exit 77
# (skipped), with one line, when mingw-w64, wine or GoogleTest's source is not installed.
set -euo pipefail

source_dir=$(realpath "$1")
build=$2
for need in x86_64-w64-mingw32-g++-posix wine; do
  command -v "$need" >/dev/null || {
    echo "windows suites skipped: $need is not installed (make deps installs it)" >&2
    exit 77
  }
done
[[ -f /usr/src/googletest/CMakeLists.txt ]] || {
  echo "windows suites skipped: googletest is not installed (make deps installs it)" >&2
  exit 77
}
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$source_dir" -B "$build" --log-level=WARNING -Wno-dev -DQORVAMEL_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64.cmake" >/dev/null
fi
cmake --build "$build" -j "$(nproc)" >"$build/build.log" 2>&1 || {
  tail -n 30 "$build/build.log" >&2
  exit 1
}
[[ $3 == --build-only ]] && exit 0
# A private prefix, kept in the build folder; it is made once, before the suites start, since
# suites that start together on a new prefix race to make it.
mkdir -p "$3"
WINEPREFIX=$(realpath "$3")
# Wine names files in the locale's character set: a UTF-8 one, whatever the caller's
# environment holds (a fresh machine's may hold none); C.UTF-8 is always installed.
export WINEPREFIX WINEDEBUG=-all LC_ALL=C.UTF-8
trap 'wineserver -k 2>/dev/null || true' EXIT
wine cmd /c exit >/dev/null 2>&1 || true
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
