#!/usr/bin/env bash
# Builds Free Pascal's i8086-msdos cross compiler and its units from Debian's source package of
# the installed fpc, once, and prints the folder that holds it.
# Usage: toolchain.sh. Exit 77 with one line on stderr when it cannot be built here.
#
# The folder (see ../cross/toolchain_steps.sh) holds bin/ppc8086 and, for each memory model in
# use, its units and a config:
#   fpc-small.cfg, fpc-large.cfg   (ppc8086 -n @DIR/fpc-large.cfg -Mtp -Rintel PROGRAM.pas)
set -euo pipefail
# shellcheck source=tests/cross/toolchain_steps.sh
source "$(dirname "$0")/../cross/toolchain_steps.sh"

models=(small large)

toolchain_begin i8086-msdos "DOS tier" nasm
toolchain_source compiler rtl packages/rtl-console packages/rtl-extra

(cd "$src/compiler" && fpcmake -r -Tall) >>"$log" 2>&1 || toolchain_fail "fpcmake (compiler)"
(cd "$src/rtl" && fpcmake -r -Tall) >>"$log" 2>&1 || toolchain_fail "fpcmake (rtl)"
make -C "$src/compiler" -j "$(nproc)" i8086 FPC="$(command -v fpc)" >>"$log" 2>&1 ||
  toolchain_fail "the compiler"

mkdir -p "$out/bin"
cp "$src/compiler/ppc8086" "$out/bin/"
ppc=$out/bin/ppc8086
for model in "${models[@]}"; do
  units=$out/units/$model
  mkdir -p "$units"
  make -C "$src/rtl/msdos" clean FPC="$ppc" CPU_TARGET=i8086 OS_TARGET=msdos >>"$log" 2>&1 || true
  make -C "$src/rtl/msdos" -j "$(nproc)" all FPC="$ppc" CPU_TARGET=i8086 OS_TARGET=msdos \
    BINUTILSPREFIX= OPT="-Wm$model -Sgic -CX -XX" >>"$log" 2>&1 ||
    toolchain_fail "the $model-model rtl"
  cp "$src/rtl/units/msdos/"* "$units/"
  printf '%s\n' -Tmsdos -Pi8086 "-Wm$model" "-Fu$dir/units/$model" -CX -XX >"$out/fpc-$model.cfg"
  for unit in rtl-console/src/msdos/crt.pp rtl-extra/src/msdos/printer.pp; do
    (cd "$src/packages/$(dirname "$unit")" &&
      "$ppc" -n -Tmsdos -Pi8086 "-Wm$model" "-Fu$units" -CX -XX -Sgic -Fi../inc \
        -FU"$units" "$(basename "$unit")") >>"$log" 2>&1 || toolchain_fail "$unit ($model model)"
  done
done

toolchain_done
