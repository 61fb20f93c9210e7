#!/usr/bin/env bash
# Compiles generated units with Free Pascal and checks that they print their text back.
# Usage: fpc_test.sh MAKE_UNIT. Exit 77 (skipped) when fpc is not installed.
#
# Each case is a text and the lines it stores. The unit made from it is compiled against the
# real crt and printer units and a stand-in dos unit (the Linux one has no Registers or Intr);
# then printback, with a plain stand-in crt that leaves output alone, writes every stored line
# through linhas, and its output must be the stored lines, each followed by LF, byte for byte.
# shellcheck disable=SC2317  # the text_* functions are called by name
set -euo pipefail

if ! command -v fpc >/dev/null; then
  echo "fpc not installed: skipped"
  exit 77
fi

make_unit=$(realpath "$1")
stand_ins=$(cd "$(dirname "$0")/fpc" && pwd)
dos_unit=$(cd "$(dirname "$0")/../../share" && pwd)/dos.pas

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir real-crt plain-crt
cp "$dos_unit" real-crt/
cp "$dos_unit" "$stand_ins/crt.pas" plain-crt/
cp "$stand_ins/printback.pas" .

# line TEXT: a stored line, TEXT in printf %b notation, ended by CR LF in the text.
line() {
  printf '%b\r\n' "$1" >>"$case_dir/text.txt"
  printf '%b\n' "$1" >>"$case_dir/expected.txt"
}
# last_line TEXT: a stored line that the text ends without a line end.
last_line() {
  printf '%b' "$1" >>"$case_dir/text.txt"
  printf '%b\n' "$1" >>"$case_dir/expected.txt"
}

text_quotes() {
  line "It's"
  line "'"
  line "''"
  line "'''"
  line ""
  line "a 'quoted' word and a '' pair"
  last_line "the last line's end is the end of the file"
}

# Every control byte but CR and Ctrl-Z, which cannot be inside a stored line, and NUL and LF, which
# have their own cases.
text_control_bytes() {
  line '\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0b\x0c\x0e\x0f'
  line '\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1b\x1c\x1d\x1e\x1f\x7f'
  line 'tab\tbetween, escape \x1b[31mred\x1b[0m, form feed \x0c'
}

# A raw NUL in a literal reads as a blank: the unit writes it by its code, as it does a line feed.
text_nul_byte() {
  line '\x00'
  line '\x00\x00'
  line 'a\x00b\x00\x01'
  line "'\x00'\n\x00"
}

# Every byte that can stand in a stored line (all but CR and Ctrl-Z), each inside a literal.
text_every_byte() {
  local byte
  for ((byte = 0; byte < 256; byte++)); do
    ((byte == 13 || byte == 26)) && continue
    line "[$(printf '\\x%02x' "$byte")]"
  done
}

text_high_bytes() {
  local first half byte
  for first in 128 160 192 224; do
    half=""
    for ((byte = first; byte < first + 32; byte++)); do half+=$(printf '\\x%02x' "$byte"); done
    line "$half"
  done
  line "caf\xe9 \xc3\xa9t\xc3\xa9 '\xff'"
}

text_line_feeds() {
  line '\ninside first'
  line 'inside\nmiddle'
  line 'inside last\n'
  line '\n'
  line '\n\n'
  line "'\n'"
  last_line 'a\nlast line'
}

text_300_lines() {
  local n
  for ((n = 1; n <= 300; n++)); do line "line $n: it's number $n"; done
}

text_full_lines() {
  local quotes="" feeds="" n
  for ((n = 1; n <= 80; n++)); do
    quotes+="'"
    feeds+='\n'
  done
  line "$quotes"
  line "$feeds"
}

failures=0
# fail CASE WHAT [LOG]: reports a failed case, with the compiler's messages if given.
fail() {
  echo "FAIL $1: $2"
  if [[ -n ${3:-} ]]; then cat "$3"; fi
  failures=$((failures + 1))
}

for text in quotes control_bytes nul_byte every_byte high_bytes line_feeds 300_lines full_lines; do
  case_dir=$work/$text
  mkdir -p "$case_dir/real" "$case_dir/plain"
  "text_$text"
  if ! "$make_unit" "$case_dir/text.txt" HELPTEXT "$case_dir/helptext.pas"; then
    fail "$text" "make_unit failed"
    continue
  fi
  if ! fpc -Mtp -Rintel -Fureal-crt -FU"$case_dir/real" "$case_dir/helptext.pas" \
    >"$case_dir/real.log" 2>&1; then
    fail "$text" "the unit does not compile with the real crt" "$case_dir/real.log"
    continue
  fi
  if ! fpc -Mtp -Rintel -Fuplain-crt -Fu"$case_dir" -FU"$case_dir/plain" -FE"$case_dir/plain" \
    printback.pas >"$case_dir/plain.log" 2>&1; then
    fail "$text" "printback does not compile" "$case_dir/plain.log"
    continue
  fi
  if ! "$case_dir/plain/printback" >"$case_dir/output.txt"; then
    fail "$text" "printback failed"
  elif ! cmp "$case_dir/expected.txt" "$case_dir/output.txt"; then
    fail "$text" "printed text differs from the stored lines"
  else
    echo "ok $text"
  fi
done
exit $((failures > 0))
