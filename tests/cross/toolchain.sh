#!/usr/bin/env bash
# Builds Free Pascal's units for 64-bit Windows (win64) or 32-bit DOS (go32v2) from Debian's
# source package of the installed fpc, once, and prints the folder that holds them.
# Usage: toolchain.sh win64|go32v2. Exit 77 with one line on stderr when it cannot be built here.
#
# The folder (see toolchain_steps.sh) holds the compiler in bin/, the units (the RTL with dos and
# windows, and crt) and a config:  bin/ppcx64 -n @DIR/fpc.cfg -Mtp PROGRAM.pas  (bin/ppc386 for
# go32v2). The installed x86_64 compiler targets win64 itself; for go32v2 the i386 compiler is
# built, and DJGPP's binutils assemble the RTL's startup code. Both targets link with the
# compiler's own linker.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/cross/toolchain_steps.sh
source "$here/toolchain_steps.sh"

case ${1:-} in
  win64) cpu=x86_64 os=win64 crt=win binutils="" tools=() ;;
  go32v2) cpu=i386 os=go32v2 crt=go32v2 binutils=i586-pc-msdosdjgpp- tools=(i586-pc-msdosdjgpp-as) ;;
  *)
    echo "usage: toolchain.sh win64|go32v2" >&2
    exit 2
    ;;
esac

toolchain_begin "$cpu-$os" "$os tier" "${tools[@]}"
toolchain_source compiler rtl packages/rtl-console

(cd "$src/rtl" && fpcmake -r -Tall) >>"$log" 2>&1 || toolchain_fail "fpcmake (rtl)"
mkdir -p "$out/bin" "$out/units"
if [[ $cpu == x86_64 ]]; then
  ln -s "$(fpc -PB)" "$out/bin/ppcx64"
else
  (cd "$src/compiler" && fpcmake -r -Tall) >>"$log" 2>&1 || toolchain_fail "fpcmake (compiler)"
  make -C "$src/compiler" -j "$(nproc)" "$cpu" FPC="$(command -v fpc)" >>"$log" 2>&1 ||
    toolchain_fail "the compiler"
  cp "$src/compiler/ppc386" "$out/bin/"
fi
ppc=$(echo "$out"/bin/ppc*)

make -C "$src/rtl/$os" -j "$(nproc)" all FPC="$ppc" CPU_TARGET="$cpu" OS_TARGET="$os" \
  BINUTILSPREFIX="$binutils" OPT=-Sgic >>"$log" 2>&1 || toolchain_fail "the rtl"
cp "$src/rtl/units/"*/* "$out/units/"
(cd "$src/packages/rtl-console/src/$crt" &&
  "$ppc" -n "-T$os" "-P$cpu" "-Fu$out/units" -Sgic -Fi../inc -FU"$out/units" crt.pp) \
  >>"$log" 2>&1 || toolchain_fail "crt"
printf '%s\n' "-T$os" "-P$cpu" "-Fu$dir/units" -XX >"$out/fpc.cfg"

toolchain_done
