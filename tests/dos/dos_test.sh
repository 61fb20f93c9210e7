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
# The texts whose unit the tool writes (qorvamel --unit) rather than the test's own writer.
tool_texts=" utf8 "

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
)

texts=(one short page page_and_one forty hundred long quotes control_bytes nul every_byte line_feed
  line_feed_row24 full_rows box_drawing utf8)

# Both kinds of unit, the DOS one and the portable one, show the same DOS screens.
kinds=(dos portable)

# Each text: its units and their harnesses compiled once, then one DOSBox run per job.
for text in "${texts[@]}"; do
  dir=$work/$text
  text_file=$dir/text.txt
  mkdir -p "$dir"
  "text_$text"
  for kind in "${kinds[@]}"; do
    build=$dir/build-$kind
    mkdir -p "$build"
    portable=()
    [[ $kind == portable ]] && portable=(--portable)
    if [[ $tool_texts == *" $text "* ]]; then
      (cd "$build" && "$qorvamel" --unit "${portable[@]}" "$text_file" helptext)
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
  for i in "${!scroll_cases[@]}"; do
    read -r text _ keys <<<"${scroll_cases[$i]}"
    # shellcheck disable=SC2086  # keys are words
    job "$text" "scroll$i" < <("$dos_model" job $keys)
  done
  for text in "${texts[@]}"; do
    ends='\r'  # the line end: CR in a DOS text, LF in the tool's Linux texts
    [[ $tool_texts == *" $text "* ]] && ends='\n'
    lines=$(tr -cd "$ends" <"$work/$text/text.txt" | wc -c)
    job "$text" linhas < <(printf 'linhas\n0 1 %d %d\n' "$lines" $((lines + 1)))
  done
  job forty calls <<<calls
done

# DOSBox always exits 0; what the harness wrote is all that counts.
printf '%s\n' "${runs[@]}" | HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  xargs -P "$(nproc)" -I{} timeout -k 5 60 dosbox -conf {}/dosbox.conf -noconsole -exit \
  >"$work/dosbox.log" 2>&1 || true

failures=0
# check NAME COMMAND...: runs a check, reports it.
check() {
  local name=$1 output
  shift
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
for kind in "${kinds[@]}"; do
  for i in "${!scroll_cases[@]}"; do
    read -r text expect keys <<<"${scroll_cases[$i]}"
    # shellcheck disable=SC2086  # keys are words
    check "$kind unit: scroll $text ($expect) after: ${keys:-no key}" \
      "$dos_model" scroll "$work/$text/text.txt" "$work/$text/$kind-scroll$i/c/SCREEN.BIN" \
      "$expect" $keys
  done
  for text in "${texts[@]}"; do
    run=$work/$text/$kind-linhas/c
    numbers=$(tail -n1 "$run/JOB.TXT")
    # shellcheck disable=SC2086  # the numbers are words
    check "$kind unit: linhas of $text for n = $numbers" \
      "$dos_model" linhas "$work/$text/text.txt" "$run/SCREEN.BIN" "$run/OUT.TXT" $numbers
  done
  check "$kind unit: cursoroff, cursoron and PrinterOnLine" check_calls
done

checks=$((${#kinds[@]} * (${#scroll_cases[@]} + ${#texts[@]} + 1)))
echo "DOS tier: $((checks - failures)) passed, $failures failed"
exit $((failures > 0))
