#!/usr/bin/env bash
# The portable unit on 64-bit Windows and 32-bit DOS. Units of a few texts, written with
# qorvamel --unit --portable, are compiled and linked with Free Pascal's win64 or go32v2 units
# into a program that calls scroll, one that writes every stored line through linhas (the Linux
# test's printback) and, for Windows, one that also copies what the console then shows
# (readback.pas) and the one that calls scroll with keys (keys.pas, a unit loaded first that
# puts them into the console's input); the example text in topics also into the example program
# with keys. With "wine", the win64 programs run under wine: printback into a file, the others on
# a pty (wine_pty.py). What printback writes must be the text itself (each case's text is lines
# ended by CR LF, as it writes them), and what readback copies the text's glyphs in UTF-8 (one
# text is in code page 866, which linhas must set the console to while it writes, and put the old
# one back); scroll must show the help text's pages, and the Russian one's, as its keys move them,
# at 80x25 and 100x30, say so in a window too small for it, and leave the console's code page and
# modes as they were; the example program must show its topics as their keys move between them,
# and then what it writes of where the help was left.
# go32v2 is compiled only: DOSBox has no DPMI host to run it.
# Usage: cross_test.sh win64|go32v2|wine QORVAMEL WINE_PREFIX. Exit 77 (skipped), with one line,
# when the toolchain cannot be built here or wine is not installed.
# shellcheck disable=SC2317  # the text_* functions are called by name
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
mode=$1
qorvamel=$(realpath "$2")
case $mode in
  win64 | wine) target=win64 ppc=ppcx64 ;;
  go32v2) target=go32v2 ppc=ppc386 ;;
  *)
    echo "usage: cross_test.sh win64|go32v2|wine QORVAMEL WINE_PREFIX" >&2
    exit 2
    ;;
esac
if [[ $mode == wine ]]; then
  command -v wine >/dev/null || {
    echo "wine tier skipped: wine is not installed (make deps installs it)" >&2
    exit 77
  }
  # A private prefix, kept in the build folder: only the first start builds it (several seconds).
  mkdir -p "$3"
  WINEPREFIX=$(realpath "$3")
  # Wine names files in the locale's character set: a UTF-8 one, whatever the caller's
  # environment holds (a fresh machine's may hold none); C.UTF-8 is always installed.
  export WINEPREFIX WINEDEBUG=-all LC_ALL=C.UTF-8
  wine_pty=(/usr/bin/python3 "$here/wine_pty.py")
fi
toolchain=$(bash "$here/toolchain.sh" "$target") || exit $?
compile=("$toolchain/bin/$ppc" -n "@$toolchain/fpc.cfg" -Mtp)

work=$(mktemp -d)
# wine's own server for the prefix is stopped with the test, not left to time out.
trap 'rm -rf "$work"; [[ $mode != wine ]] || wineserver -k 2>/dev/null || true' EXIT

# line TEXT: a line of the text, TEXT in printf %b notation, ended by CR LF.
line() { printf '%b\r\n' "$1" >>"$text_file"; }

text_help() { cp "$here/../../docs/qorvamel.txt" "$text_file"; }
# Every printable byte of code page 437, box drawing among them, and every printable ASCII one.
text_code_page_437() {
  local first row byte
  for first in 32 64 96 128 160 192 224; do
    row=""
    for ((byte = first; byte < first + 32; byte++)); do
      ((byte == 127)) || row+=$(printf '\\x%02x' "$byte")
    done
    line "$row"
  done
}
text_quotes() {
  line "It's"
  line "'"
  line "''"
  line "'''"
  line ""
  line "a 'quoted' word and a '' pair"
}
# Russian in code page 866, which the unit sets the console to.
text_russian() {
  printf '\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xd0\xbc\xd0\xb8\xd1\x80\r\n' |
    iconv -f UTF-8 -t CP866 >"$text_file"
  line 'a line in ASCII'
}
# The example's text in topics, whose unit is compiled and linked alone.
text_topics() { cp "$here/../../examples/topics.txt" "$text_file"; }
# The texts stored in a code page other than 437, and the page.
declare -A pages=([russian]=866)
# How each text is read: by the DOS rules, but the one in topics, an LF text, as itself.
declare -A readings=([topics]=--topics)
# As many full rows as the compilers take in the unit's case of lines, on win64 and go32v2 alike.
text_long() {
  local most=16378
  awk -v most="$most" 'BEGIN {
    for (n = 1; n <= most; n++) printf "line %05d of a long text, %53s\r\n", n, "filled to eighty bytes"
  }' >"$text_file"
}

# keys_move_pages PAGE ROW...: in the case's folder, scroll's pages of its text in code page PAGE
# after keys, each ROW the top line of one and its keys ("25 pgdn down"); then Esc.
keys_move_pages() {
  local page=$1 row top keys
  shift
  for row in "$@"; do
    read -r top keys <<<"$row"
    # shellcheck disable=SC2086  # the keys are words
    "${wine_pty[@]}" page --codepage "$page" text.txt "$top" keys.exe $keys || return 1
  done
  if ! "${wine_pty[@]}" run keys.exe pgdn esc ||
    [[ $(tr -d '\r' <keys.txt) != "850 modes as before" ]]; then
    echo "Esc did not leave scroll with code page 850 and the modes back: $(cat keys.txt 2>/dev/null)"
    return 1
  fi
}

# example_keys: in the topics case's folder, the example program opens its help at the keys
# topic, and each ROW=TEXT is a row it must show after the keys ({a link}, [the link selected]);
# at its end the console's code page and modes are back.
example_keys() {
  local search="  /, n             find a text (see {Search}), find it again"
  local about="same link selected, as they were when the topic was left: see"
  local line3="3=  Up, Down         a line back, a line on"
  local contents="2=TOPICS DEMO  -  the help of a program, in topics"
  local bar screen=("${wine_pty[@]}" rows) back=(down down tab tab enter backspace esc)
  bar=$(printf ' Commands: ↑ ↓ PgUp PgDn Home End Esc Tab Enter Bksp F1%22d %%' 92)
  "${screen[@]}" "2=The keys" "14=$search" "25=$bar" -- example.exe &&
    "${screen[@]}" "2=" "12=$search" "24=$about [About]." -- example.exe down down tab tab &&
    "${screen[@]}" "2=About the help" -- example.exe down down tab tab enter &&
    "${screen[@]}" "2=" "$line3" "24=$about [About]." -- example.exe "${back[@]:0:6}" &&
    "${screen[@]}" "1=The help was left at topic 10, line 3." "2=Press Enter to go on:" \
      -- example.exe "${back[@]}" &&
    "${screen[@]}" "$contents" "4=  {Keys}            the keys of the help" \
      -- example.exe "${back[@]}" enter f1 &&
    "${screen[@]}" "$contents" "6=  [About]           where the help comes from" \
      -- example.exe "${back[@]}" enter f1 shifttab &&
    "${screen[@]}" "$line3" "24=$about {About}." \
      -- example.exe "${back[@]}" enter f1 shifttab altf1 &&
    "${screen[@]}" --end "1=The help was left at topic 0, line 1." "3=Topic Search is number 11." \
      -- example.exe "${back[@]}" enter f1 shifttab altf1 esc enter esc enter || return 1
  if [[ $(tr -d '\r' <keys.txt) != "850 modes as before" ]]; then
    echo "the example did not leave code page 850 and the modes back: $(cat keys.txt)"
    return 1
  fi
}

# larger_and_smaller: in the help case's folder, a larger window shows more lines, one too small
# says so until Esc.
larger_and_smaller() {
  local last_top row top keys
  last_top=$(($(wc -l <text.txt) - 27))
  for row in "1" "29 pgdn" "$last_top end"; do
    read -r top keys <<<"$row"
    # shellcheck disable=SC2086  # the keys are words
    "${wine_pty[@]}" page --size=100x30 text.txt "$top" keys.exe $keys || return 1
  done
  "${wine_pty[@]}" notice show.exe
}

failures=0
# fail CASE WHAT [LOG]: reports a failed case, with the compiler's messages if given.
fail() {
  echo "FAIL $1: $2"
  if [[ -n ${3:-} ]]; then tail -n 20 "$3"; fi
  failures=$((failures + 1))
}

printf 'program show;\nuses helptext;\nbegin\n  scroll;\nend.\n' >"$work/show.pas"
cp "$here/../unitgen/fpc/printback.pas" "$here/readback.pas" "$here/keys.pas" \
  "$here/../../examples/topicsdemo.pas" "$work/"
# The programs with keys, and the source each is built from, the keys unit loaded first.
declare -A keyed=([keys]=show [example]=topicsdemo)
for text in help code_page_437 quotes russian long topics; do
  case_dir=$work/$text
  text_file=$case_dir/text.txt
  mkdir -p "$case_dir"
  "text_$text"
  page=${pages[$text]:-437}
  if ! "$qorvamel" --unit --portable "${readings[$text]:---dos}" --codepage "$page" "$text_file" \
    "$case_dir/helptext" 2>"$case_dir/unit.log"; then
    fail "$text" "qorvamel did not write the unit" "$case_dir/unit.log"
    continue
  fi
  programs=(show printback)
  [[ $target == win64 ]] && programs+=(readback keys)
  # The example program of topics, on the unit it names.
  if [[ $text == topics && $target == win64 ]]; then
    if ! "$qorvamel" --unit --portable --topics "$text_file" "$case_dir/DEMOHELP" \
      2>"$case_dir/unit.log"; then
      fail "$text" "qorvamel did not write the example's unit" "$case_dir/unit.log"
      continue
    fi
    programs+=(example)
  fi
  for program in "${programs[@]}"; do
    source=$work/$program.pas options=()
    if [[ -v keyed[$program] ]]; then
      source=$work/${keyed[$program]}.pas options=(-Fu"$work" -Fakeys -o"$program.exe")
    fi
    if ! "${compile[@]}" -Fu"$case_dir" -FU"$case_dir" -FE"$case_dir" "${options[@]}" "$source" \
      >"$case_dir/$program.log" 2>&1; then
      fail "$text" "$program does not compile for $target" "$case_dir/$program.log"
      continue 2
    fi
  done
  if [[ $mode != wine ]]; then
    echo "ok $text ($target, compiled and linked)"
    continue
  fi
  cd "$case_dir"
  # The stored lines of topics are not its text: the example program reads them.
  if [[ $text == topics ]]; then
    if example_keys; then
      echo "ok $text (under wine)"
    else
      fail "$text" "the example program does not take its keys under wine"
    fi
  elif ! wine printback.exe >printback.txt 2>wine.log; then
    fail "$text" "printback failed under wine" wine.log
  elif ! cmp text.txt printback.txt; then
    fail "$text" "printback wrote other lines than the stored ones"
  # Read back from wine's console line by line, the long text would take about a minute (3 ms a
  # line): printback has written it.
  elif [[ $text != long ]] && ! "${wine_pty[@]}" run readback.exe >wine.log 2>&1; then
    fail "$text" "readback failed under wine" wine.log
  elif [[ $text != long ]] && ! iconv -f "CP$page" -t UTF-8 text.txt | cmp - readback.txt; then
    fail "$text" "the console shows other glyphs than the stored lines' in code page $page"
  elif [[ $text == help ]] && ! keys_move_pages 437 1 "$(($(wc -l <text.txt) - 22)) end" \
    "25 pgdn down" "$(($(wc -l <text.txt) - 23)) end up" "1 end home"; then
    fail "$text" "scroll does not take its keys under wine"
  elif [[ $text == russian ]] && ! keys_move_pages "$page" 1 "1 end"; then
    fail "$text" "scroll does not take its keys under wine"
  elif [[ $text == help ]] && ! larger_and_smaller; then
    fail "$text" "scroll does not take the window's size under wine"
  else
    echo "ok $text (under wine)"
  fi
  cd "$work"
done
exit $((failures > 0))
