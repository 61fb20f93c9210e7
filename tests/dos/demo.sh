#!/usr/bin/env bash
# make dos-demo: converts the bundled help text, compiles a program that calls its scroll for
# DOS, and opens it in a DOSBox window.
# Usage: demo.sh QORVAMEL FOLDER
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
qorvamel=$(realpath "$1")
mkdir -p "$2"
cd "$2"
toolchain=$(bash "$here/toolchain.sh")
"$qorvamel" --unit --force --title "qorvamel" "$here/../../docs/qorvamel.txt" QHELP
echo 'program show; uses QHELP; begin scroll end.' >show.pas
"$toolchain/bin/ppc8086" -n "@$toolchain/fpc-large.cfg" -Mtp -Rintel show.pas >compile.log ||
  { cat compile.log; exit 1; }
if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
  echo "dos-demo: $PWD/show.exe is built; there is no display here to open DOSBox on"
  exit 0
fi
command -v dosbox >/dev/null || { echo "dos-demo: dosbox is not installed (make deps)"; exit 1; }
echo "dos-demo: Esc in the viewer ends it; close the window to leave DOSBox"
dosbox show.exe -exit >/dev/null 2>&1
