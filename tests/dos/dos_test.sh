#!/usr/bin/env bash
# The unit on its real target: generated units, of both kinds, compiled for 16-bit DOS with Free
# Pascal's i8086-msdos cross compiler, run in headless DOSBox, and what they show compared byte for
# byte (characters and attributes at $B800:0000) with the model of the unit on our own Screen.
# Usage: dos_test.sh DOS_MODEL MAKE_UNIT QORVAMEL. Exit 77 (skipped), with one line, when the toolchain
# cannot be built here or DOSBox is missing.
# shellcheck disable=SC2317  # the text_* functions are called by name
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
dos_model=$(realpath "$1")
make_unit=$(realpath "$2")
qorvamel=$(realpath "$3")

command -v dosbox >/dev/null || {
  echo "DOS tier skipped: dosbox is not installed (make deps installs it)" >&2
  exit 77
}
toolchain=$(bash "$here/toolchain.sh") || exit $?
ppc=("$toolchain/bin/ppc8086" -n "@$toolchain/fpc-large.cfg" -Mtp -Rintel)

work=$(mktemp -d)
trap '[[ -n ${KEEP_DOS_WORK:-} ]] || rm -rf "$work"' EXIT

# line TEXT: a line of the text being made, TEXT in printf %b notation, ended by CR LF.
line() { printf '%b\r\n' "$1" >>"$text_file"; }
numbered() {
  local n
  for ((n = 1; n <= $1; n++)); do line "$(printf 'line %03d' "$n")"; done
}

text_one() { line "the only line"; }
text_short() { numbered 5; }
text_page() { numbered 23; }
text_page_and_one() { numbered 24; }
text_forty() { numbered 40; }
text_hundred() { numbered 100; }
text_long() { numbered 300; }
text_quotes() {
  line "It's"
  line "'"
  line "'''"
  line ""
  line "a 'quoted' word and a '' pair"
}
# Every control byte that can be inside a stored line but LF (its own text): the bell sounds, a
# backspace steps back, the others are glyphs.
text_control_bytes() {
  line 'bell\x07 and back\x08space'
  line '\x01\x02\x03\x04\x05\x06\x09\x0b\x0c\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19'
  line '\x1b\x1c\x1d\x1e\x1f\x7f and escape \x1b[31m'
}
# NUL is written into the unit by its code: DOS shows it as the blank glyph of byte 0.
text_nul() {
  line '\x00'
  line 'a\x00b\x00\x00 and a quote\x00'"'"
}
# Every byte that can stand in a stored line (all but CR and Ctrl-Z), 64 to a line.
text_every_byte() {
  local first byte run
  for first in 0 64 128 192; do
    run=""
    for ((byte = first; byte < first + 64; byte++)); do
      ((byte == 13 || byte == 26)) || run+=$(printf '\\x%02x' "$byte")
    done
    line "$run"
  done
}
text_line_feed() {
  line 'before\nafter the line feed'
  line '\nat the start'
  line 'at the end\n'
  line 'the next line'
}
# 80-byte lines: one that fills a row in the middle, one on row 24 of the first page.
text_full_rows() {
  local n full
  full=$(printf '%080d' 0 | tr 0 '#')
  line "$full"
  for ((n = 2; n <= 22; n++)); do line "$(printf 'line %03d' "$n")"; done
  line "${full:0:79}@"
  numbered 3
}
# A lone LF in the line on row 24: in the viewer the rest of the line goes over the bottom bar, on
# DOS the line end after it scrolls the screen.
text_line_feed_row24() {
  numbered 22
  line 'row 24\nand the rest'
  numbered 3
}
text_box_drawing() {
  line '\xc9\xcd\xcd\xcd\xcb\xcd\xcd\xcd\xbb  \xda\xc4\xc4\xc2\xc4\xc4\xbf'
  line '\xba   \xba   \xba  \xb3  \xb3  \xb3'
  line '\xcc\xcd\xcd\xcd\xce\xcd\xcd\xcd\xb9  \xc3\xc4\xc4\xc5\xc4\xc4\xb4'
  line '\xc8\xcd\xcd\xcd\xca\xcd\xcd\xcd\xbc  \xc0\xc4\xc4\xc1\xc4\xc4\xd9'
  line '\xb0\xb1\xb2\xdb\xdc\xdd\xde\xdf \x82t\x82 \x9c \xe1 \xf8'
}
# A text as a Linux editor writes it: LF line ends, UTF-8, a tab; the tool itself converts it.
text_utf8() {
  printf 'Caf\xc3\xa9 cr\xc3\xa8me br\xc3\xbbl\xc3\xa9e, \xc2\xbd \xc2\xb0C\n' >>"$text_file"
  printf '\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90\n' >>"$text_file"
  printf '\xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x80\x94 it\xe2\x80\x99s\xe2\x80\xa6\n' >>"$text_file"
  printf 'tab\tstop and a snowman \xe2\x98\x83\n' >>"$text_file"
}
# Polish in code page 852, from UTF-8: DOS shows the page's bytes as they are.
text_polish() {
  printf 'Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 g\xc4\x99\xc5\x9bl\xc4\x85 ja\xc5\xba\xc5\x84\n' >>"$text_file"
  printf '\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xc5\x81\xc3\xb3d\xc5\xba, \xc4\x8cesk\xc3\xa9 Bud\xc4\x9bjovice\n' >>"$text_file"
}
# The texts whose unit the tool writes (qorvamel --unit) rather than the test's own writer.
tool_texts=" utf8 polish "
# The texts stored in a code page other than 437, and the page; only the portable unit takes one.
declare -A pages=([polish]=852)

# The key runs: text, what DOS shows beside the viewer (see dos_model), keys.
scroll_cases=(
  "one same"
  "one same pgdn end down pgup home up"
  "short same end"
  "page same down pgdn"
  "page_and_one same down"
  "page_and_one same down down up"
  "forty same"
  "forty same pgdn"
  "forty same pgdn down"
  "forty same end pgup up home x"
  "long same pgdn pgdn pgdn pgdn pgdn pgdn pgdn pgdn pgdn pgdn pgdn pgdn pgdn pgdn pgdn pgdn up"
  "long same end up up pgup pgup"
  "long same pgdn down down down pgup down"
  "quotes same"
  "control_bytes same"
  "line_feed same"
  "nul same"
  "every_byte same"
  "box_drawing same"
  "full_rows scrolled"
  "full_rows same down"
  "line_feed_row24 scrolled"
  "line_feed_row24 same down"
  "hundred indicator=53 pgdn down down down down down down down"
  "hundred indicator=28 down down down down down down"
  "hundred same pgdn"
  "utf8 same"
  "polish same"
)
# The portable unit writes its rows without a line end: where a line end scrolls the DOS unit's
# screen, it shows the screen the viewer does. It knows the pager's letters and finds text too.
portable_cases=(
  "full_rows same / @ enter"
  "forty same space j f k b G g > < end"
  "hundred same / line space 09 enter n n"
  "hundred same end / line space 00 enter"
  "hundred same / LINE space 05 enter / nothing enter"
  "hundred same / nothing enter down"
  "hundred same / abc backspace ctrlu line space 07 esc"
  "box_drawing same / $(printf '\x90')T enter"
)

texts=(one short page page_and_one forty hundred long quotes control_bytes nul every_byte line_feed
  line_feed_row24 full_rows box_drawing utf8 polish)

# Both kinds of unit, the DOS one and the portable one.
kinds=(dos portable)
# cases KIND: the key runs of that kind of unit, one a line.
cases() {
  if [[ $1 == dos ]]; then
    printf '%s\n' "${scroll_cases[@]}"
  else
    printf '%s\n' "${scroll_cases[@]/ scrolled/ same}" "${portable_cases[@]}"
  fi
}
# kind_takes KIND TEXT: whether that kind of unit is made of the text.
kind_takes() { [[ $1 == portable || -z ${pages[$2]:-} ]]; }
# page_of TEXT: the options that give the text's code page.
page_of() { [[ -z ${pages[$1]:-} ]] || echo "--codepage ${pages[$1]}"; }

# Each text: its units and their harnesses compiled once, then one DOSBox run per job.
for text in "${texts[@]}"; do
  dir=$work/$text
  text_file=$dir/text.txt
  mkdir -p "$dir"
  "text_$text"
  for kind in "${kinds[@]}"; do
    kind_takes "$kind" "$text" || continue
    build=$dir/build-$kind
    mkdir -p "$build"
    portable=()
    [[ $kind == portable ]] && portable=(--portable)
    if [[ $tool_texts == *" $text "* ]]; then
      # shellcheck disable=SC2046  # the options are words
      (cd "$build" && "$qorvamel" --unit "${portable[@]}" $(page_of "$text") "$text_file" helptext)
    else
      "$make_unit" "$text_file" helptext "$build/helptext.pas" "${portable[@]#--}"
    fi
    cp "$here/harness.pas" "$build/"
    if ! (cd "$build" && "${ppc[@]}" harness.pas) >"$build.log" 2>&1; then
      echo "FAIL $text: the harness does not compile for DOS with the $kind unit"
      cat "$build.log"
      exit 1
    fi
  done
done

# The Polish text's portable unit with a harness that sets the unit's words and colours.
mkdir -p "$work/polish/build-words"
cp "$work/polish/build-portable/helptext.pas" "$here/harness.pas" "$work/polish/build-words/"
if ! (cd "$work/polish/build-words" && "${ppc[@]}" -dOWNWORDS harness.pas) >"$work/words.log" 2>&1; then
  echo "FAIL polish: the harness that sets the words does not compile for DOS"
  cat "$work/words.log"
  exit 1
fi

runs=()
# job TEXT NAME: a run folder for the harness of TEXT with the unit of $kind, its job file read
# from stdin.
job() {
  local run=$work/$1/$kind-$2
  mkdir -p "$run/c"
  cp "$work/$1/build-$kind/harness.exe" "$run/c/HARNESS.EXE"
  cat >"$run/c/JOB.TXT"
  printf '[cpu]\ncore=normal\ncycles=fixed 50000\n[autoexec]\nmount c "%s"\nc:\nHARNESS.EXE\nexit\n' \
    "$run/c" >"$run/dosbox.conf"
  runs+=("$run")
}
for kind in "${kinds[@]}"; do
  i=0
  while read -r text _ keys; do
    i=$((i + 1))
    kind_takes "$kind" "$text" || continue
    # shellcheck disable=SC2086  # keys are words
    job "$text" "scroll$i" < <("$dos_model" job $keys)
  done < <(cases "$kind")
  for text in "${texts[@]}"; do
    kind_takes "$kind" "$text" || continue
    ends='\r'  # the line end: CR in a DOS text, LF in the tool's Linux texts
    [[ $tool_texts == *" $text "* ]] && ends='\n'
    lines=$(tr -cd "$ends" <"$work/$text/text.txt" | wc -c)
    job "$text" linhas < <(printf 'linhas\n0 1 %d %d\n' "$lines" $((lines + 1)))
  done
  job forty calls <<<calls
done
kind=words job polish scroll < <("$dos_model" job / Bud enter)

# DOSBox always exits 0; what the harness wrote is all that counts.
printf '%s\n' "${runs[@]}" | HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  xargs -P "$(nproc)" -I{} timeout -k 5 60 dosbox -conf {}/dosbox.conf -noconsole -exit \
  >"$work/dosbox.log" 2>&1 || true

failures=0
checks=0
# check NAME COMMAND...: runs a check, reports it.
check() {
  local name=$1 output
  shift
  checks=$((checks + 1))
  if output=$("$@" 2>&1); then
    echo "ok $name"
  else
    echo "FAIL $name"
    echo "$output"
    failures=$((failures + 1))
  fi
}
# cursoroff sets bit 5 of the start line (the cursor hidden), cursoron clears bits 5-7, through
# the BIOS; PrinterOnLine returns with no printer attached.
check_calls() {
  local calls  # written by DOS, with CR LF line ends
  calls=$(tr -d '\r' <"$work/forty/$kind-calls/c/OUT.TXT")
  local start off on
  read -r _ start off on < <(grep '^cursor ' <<<"$calls") || return 1
  [[ $off == $(printf '%04X' $((0x$start | 0x2000))) ]] || {
    echo "cursoroff: $start became $off"
    return 1
  }
  [[ $on == $(printf '%04X' $((0x$off & 0x1FFF))) ]] || {
    echo "cursoron: $off became $on"
    return 1
  }
  grep -qx 'printer FALSE' <<<"$calls" || {
    echo "PrinterOnLine: $(grep '^printer' <<<"$calls" || echo 'did not return')"
    return 1
  }
}
# check_page_bytes SCREEN: row 2 of the screen scroll showed holds the first line of the Polish
# text as code page 852's own bytes, as Python's codec makes them.
check_page_bytes() {
  /usr/bin/python3 - "$work/polish/text.txt" "$1" <<'EOF'
import sys
first = open(sys.argv[1], encoding="utf-8").readline().rstrip("\n").encode("cp852")
row2 = open(sys.argv[2], "rb").read()[160:320:2]
if row2 != first.ljust(80, b" "):
    sys.exit(f"row 2 holds {row2!r}, not the code page 852 bytes {first!r}")
EOF
}
# check_own_words SCREEN: the command bar with the program's word before the keys, the text rows
# grey on black, the match on line 2 ("Bud") reversed, as the harness set them.
check_own_words() {
  /usr/bin/python3 - "$1" <<'EOF'
import sys
screen = open(sys.argv[1], "rb").read()[:4000]
chars, attrs = screen[0::2], screen[1::2]
bar = b" Polecenia: \x18 \x19 PgUp PgDn Home End Esc".ljust(74) + b"100 % "
if chars[1920:] != bar or attrs[1920:] != bytes([0x70] * 74 + [0x74] * 3 + [0x70] * 3):
    sys.exit(f"row 25 holds {chars[1920:]!r} in {attrs[1920:].hex()}")
text = [0x07] * 80 * 23
text[80 + 16:80 + 19] = [0x70] * 3
if attrs[80:1920] != bytes(text):
    sys.exit(f"rows 2 to 24 are in {attrs[80:1920].hex()}")
EOF
}
check "portable unit: the program's words and colours" check_own_words \
  "$work/polish/words-scroll/c/SCREEN.BIN"
for kind in "${kinds[@]}"; do
  model=()
  [[ $kind == portable ]] && model=(--portable)
  i=0
  while read -r text expect keys; do
    i=$((i + 1))
    kind_takes "$kind" "$text" || continue
    screen=$work/$text/$kind-scroll$i/c/SCREEN.BIN
    # shellcheck disable=SC2046,SC2086  # the options and keys are words
    check "$kind unit: scroll $text ($expect) after: ${keys:-no key}" \
      "$dos_model" scroll "${model[@]}" $(page_of "$text") "$work/$text/text.txt" "$screen" \
      "$expect" $keys
    [[ -z ${pages[$text]:-} ]] || check "$kind unit: $text in code page ${pages[$text]}" \
      check_page_bytes "$screen"
  done < <(cases "$kind")
  for text in "${texts[@]}"; do
    kind_takes "$kind" "$text" || continue
    run=$work/$text/$kind-linhas/c
    numbers=$(tail -n1 "$run/JOB.TXT")
    # shellcheck disable=SC2046,SC2086  # the options and numbers are words
    check "$kind unit: linhas of $text for n = $numbers" \
      "$dos_model" linhas $(page_of "$text") "$work/$text/text.txt" "$run/SCREEN.BIN" \
      "$run/OUT.TXT" $numbers
  done
  check "$kind unit: cursoroff, cursoron and PrinterOnLine" check_calls
done

echo "DOS tier: $((checks - failures)) passed, $failures failed"
exit $((failures > 0))
