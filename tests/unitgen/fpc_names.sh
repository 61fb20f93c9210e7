#!/usr/bin/env bash
# Every default unit name and every accepted name gives a unit that Free Pascal compiles; the
# refused names write nothing. The units come from the real program, `qorvamel --unit`, as a
# Makefile runs it, with a title, and are compiled against the stand-in dos unit.
# Usage: fpc_names.sh QORVAMEL. Exit 77 (skipped) when fpc is not installed.
set -euo pipefail

if ! command -v fpc >/dev/null; then
  echo "fpc not installed: skipped"
  exit 77
fi

qorvamel=$(realpath "$1")
dos_unit=$(cd "$(dirname "$0")/../../share" && pwd)/dos.pas
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir standin out run
cp "$dos_unit" standin/
cd run
mkdir docs sub.d
for text in help.txt MYHELP docs/qorvamel.txt sub.d/guide.txt my-notes.txt; do
  printf 'one\r\nit'"'"'s two\r\n' >"$text"
done

failures=0
fail() {
  echo "FAIL $1: $2"
  if [[ -n ${3:-} ]]; then cat "$3"; fi
  failures=$((failures + 1))
}

# accepted LABEL FILE UNIT ARGS...: qorvamel --unit ARGS writes FILE holding UNIT UNIT, and fpc
# compiles it.
accepted() {
  local label=$1 file=$2 unit=$3
  shift 3
  if ! "$qorvamel" --unit --title "Name table" "$@" 2>"$work/err"; then
    fail "$label" "qorvamel --unit $* failed" "$work/err"
    return
  fi
  if ! grep -q "^UNIT $unit;"$'\r'"\$" "$file"; then
    fail "$label" "$file does not name the unit $unit"
    return
  fi
  if ! grep -q "^   write(' Name table');"$'\r'"\$" "$file"; then
    fail "$label" "$file does not show the title"
    return
  fi
  local units=$work/units/$label
  mkdir -p "$units"
  if fpc -Mtp -Rintel -Fu"$work/standin" -FU"$units" "$file" >"$units/log" 2>&1; then
    echo "ok $label: $file, unit $unit"
  else
    fail "$label" "fpc refuses $file" "$units/log"
  fi
}

# refused LABEL NAME: qorvamel --unit with NAME as fileout fails with status 1 and writes nothing.
refused() {
  local label=$1 name=$2 status=0
  "$qorvamel" --unit help.txt "$name" 2>"$work/err" || status=$?
  if [[ $status -ne 1 ]]; then
    fail "$label" "status $status for $name"
  elif [[ -e $name.pas ]]; then
    fail "$label" "$name.pas was written"
  else
    echo "ok $label: $(cat "$work/err")"
  fi
}

accepted "default from ./help.txt" ./help.pas help ./help.txt
accepted "default from MYHELP" MYHELP.pas MYHELP MYHELP
accepted "default from docs/qorvamel.txt" docs/qorvamel.pas qorvamel docs/qorvamel.txt
accepted "default from sub.d/guide.txt" sub.d/guide.pas guide sub.d/guide.txt
accepted "default from my-notes.txt" my_notes.pas my_notes my-notes.txt
accepted "given ../out/HELP" ../out/HELP.pas HELP help.txt ../out/HELP
accepted "given MYHELP.PAS" MYHELP.PAS.pas MYHELP.PAS help.txt MYHELP.PAS
refused "given my-help" my-help
refused "given begin" begin
refused "given crt" crt
exit $((failures > 0))
