#!/usr/bin/env bash
# Cross-builds qorvamel.exe into BUILD_DIR with mingw-w64, as make windows does, warnings as
# errors, makes the zip from it as make windows-zip does and unpacks it into BUILD_DIR/zip, and
# builds console_said.exe, which reads back what a console shows; make test runs it before the
# suites, so that no test waits for the compiler.
# Usage: build.sh BUILD_DIR. Exit 77, with one line, when mingw-w64 is not installed.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
command -v x86_64-w64-mingw32-g++-posix >/dev/null || {
  echo "windows tier skipped: mingw-w64 is not installed (make deps installs it)" >&2
  exit 77
}
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$source_dir" -B "$build" --log-level=WARNING -Wno-dev -DQORVAMEL_TESTS=OFF \
    -DQORVAMEL_WERROR=ON -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64.cmake" >/dev/null
fi
mkdir -p "$build"
cmake --build "$build" --target qorvamel -j "$(nproc)" >"$build/build.log" 2>&1 || {
  tail -n 30 "$build/build.log" >&2
  exit 1
}
(cd "$build" && cpack -G ZIP >cpack.log 2>&1) || {
  cat "$build/cpack.log" >&2
  exit 1
}
rm -rf "$build/zip"
mkdir "$build/zip"
(cd "$build/zip" && cmake -E tar xf ../qorvamel-*-win64.zip)
if [[ ! $build/console_said.exe -nt $source_dir/tests/windows/console_said.cc ]]; then
  x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -Wall -Wextra -Werror -municode -static \
    -o "$build/console_said.exe" "$source_dir/tests/windows/console_said.cc"
fi
