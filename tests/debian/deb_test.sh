#!/usr/bin/env bash
# The Debian package as make deb builds it: dpkg-buildpackage, and lintian with no error and no
# warning (make deb fails otherwise); its fields, its shared program, its version the project's;
# then its autopkgtest, debian/tests/linux-check, run on the package unpacked.
# Usage: deb_test.sh SOURCE_DIR. Exit 77 (skipped), with the reason, where the package's tools
# or build dependencies are not installed, or fpc for the autopkgtest.
set -euo pipefail

source_dir=$(realpath "$1")
for tool in dpkg-buildpackage dh lintian; do
  command -v "$tool" >/dev/null || {
    echo "debian package skipped: $tool is not installed (make deps installs it)" >&2
    exit 77
  }
done
if ! missing=$(cd "$source_dir" && dpkg-checkbuilddeps 2>&1); then
  echo "debian package skipped: $missing (make deps installs them)" >&2
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make -C "$source_dir" deb DEB_BUILD="$work" JOBS=8 >"$work/make.log" 2>&1 || {
  tail -n 40 "$work/make.log"
  echo "FAIL make deb (the build or lintian)"
  exit 1
}
echo "ok make deb: built, lintian finds no error and no warning"

failures=0
# fail WHAT: one failed check.
fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}
package=$(echo "$work"/qorvamel_*_*.deb)
field() { dpkg-deb -f "$package" "$1"; }
[[ $(field Section) == devel && $(field Multi-Arch) == foreign ]] || fail "Section or Multi-Arch"
[[ $(field Suggests) == *fpc* && $(field Suggests) == *dosbox* ]] || fail "Suggests: $(field Suggests)"
version=$(sed -n 's/^project(qorvamel VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[[ $(field Version) == "$version" ]] || fail "the version is $(field Version), the project's $version"
dpkg-deb -x "$package" "$work/root"
readelf -d "$work/root/usr/bin/qorvamel" | grep -q 'NEEDED.*libtinfo' ||
  fail "the program is not linked shared with terminfo's library"
[[ $failures -eq 0 ]] && echo "ok the package's fields, version and shared program"

if ! command -v fpc >/dev/null; then
  echo "the autopkgtest skipped: fpc is not installed" >&2
  exit 77
fi
if AUTOPKGTEST_TMP=$(mktemp -d -p "$work") QORVAMEL_ROOT=$work/root \
  sh "$source_dir/debian/tests/linux-check"; then
  echo "ok the autopkgtest linux-check"
else
  fail "the autopkgtest linux-check"
fi
exit $((failures > 0))
