#!/usr/bin/env bash
# The size limits of the compilers, found with the real ones: on each side of every boundary a
# text is converted and compiled into a program that calls scroll, and the compiler must take
# the last size and refuse the next, as the compile limits of the unit writer say.
# Usage: limits_test.sh x86_64|dos|go32v2 UNIT_LIMITS MAKE_UNIT [portable | topics], for the DOS
# unit, the portable one (go32v2: the portable one alone) or the portable one of a text in topics,
# compiled into a program that calls each of its routines. Exit 77 (skipped), with one line, when
# the compiler for those targets is missing.
# shellcheck disable=SC2317  # attempt is called through xargs
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
targets=$1
unit_limits=$(realpath "$2")
make_unit=$(realpath "$3")
kind=${4:-}

# target, lines, bytes a line, "same" when every line is equal (for topics T/K: the last T lines
# each a topic of its own, the first K lines each a link): the last size that compiles.
case $targets in
  x86_64)
    command -v fpc >/dev/null || {
      echo "x86_64 compile limits skipped: fpc is not installed" >&2
      exit 77
    }
    rows=("x86_64 10919 2" "x86_64 10919 80")
    [[ $kind == portable ]] && rows=("x86_64 16378 2" "x86_64 16378 80")
    [[ $kind == topics ]] && rows=("x86_64 16378 2 40/100")
    ;;
  dos)
    toolchain=$(bash "$here/toolchain.sh") || exit $?
    rows=("large 846 40" "large 893 1" "large 846 0" "large 760 80" "large 846 80 same"
      "small 970 40" "small 970 1" "small 711 80" "small 810 70")
    [[ $kind == portable ]] &&
      rows=("large 1807 2" "large 2793 1" "large 2926 0" "large 753 80" "large 1471 40"
        "large 1807 80 same" "small 1818 2" "small 2728 1" "small 2910 0" "small 704 80"
        "small 802 70" "small 1376 40")
    [[ $kind == topics ]] &&
      rows=("large 1683 2 40/100" "large 2607 1 40/0" "large 2668 0 40/0" "large 735 80 40/100"
        "large 1317 40 200/400" "small 1652 2 40/100" "small 686 80 40/100" "small 782 70 40/100"
        "small 867 60 100/300" "small 1223 40 200/400")
    ;;
  go32v2)
    [[ $kind == portable || $kind == topics ]] || {
      echo "usage: limits_test.sh go32v2 UNIT_LIMITS MAKE_UNIT portable|topics" >&2
      exit 2
    }
    toolchain=$(bash "$here/../cross/toolchain.sh" go32v2) || exit $?
    rows=("go32v2 16378 80" "go32v2 16378 2" "go32v2 16378 80 same")
    [[ $kind == topics ]] && rows=("go32v2 16378 2 40/100")
    ;;
  *)
    echo "usage: limits_test.sh x86_64|dos|go32v2 UNIT_LIMITS MAKE_UNIT [portable | topics]" >&2
    exit 2
    ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'program show;\nuses helptext;\nbegin\n  scroll;\nend.\n' >"$work/show.pas"
[[ $kind != topics ]] || printf '%s\n' 'program show;' 'uses helptext;' 'begin' '  scrollat(2);' \
  '  scrollagain;' "  if topicnumber('x') = 0 then scroll;" 'end.' >"$work/show.pas"
mkdir "$work/stand-in"
cp "$here/../../share/dos.pas" "$work/stand-in/"

# attempt TARGET LINES BYTES SAME: converts and compiles the text in its own folder, and prints
# "TARGET LINES BYTES SAME STATUS PREDICTED WHY": compiled or refused, by the compiler and by the
# compile limits, and the compiler's first error.
attempt() {
  local target=$1 lines=$2 bytes=$3 same=$4 dir status=compiled predicted=compiled
  dir=$work/$target-$lines-$bytes-${same//\//-}
  mkdir "$dir"
  awk -v n="$lines" -v len="$bytes" -v same="$same" 'BEGIN {
    topics = links = 0
    if (split(same, counts, "/") == 2) { topics = counts[1]; links = counts[2] }
    for (i = 1; i <= n; i++) {
      if (i > n - topics) printf ".topic T%05d\r\n", i - n + topics
      s = same == "same" ? "" : i " "
      while (length(s) < len) s = s "x"
      s = substr(s, 1, len)
      # a link to a topic shows the first two bytes
      if (i <= links) s = sprintf("{%s:T%05d}%s", substr(s, 1, 2), (i - 1) % topics + 1, substr(s, 3))
      printf "%s\r\n", s
    } }' >"$dir/text.txt"
  "$make_unit" "$dir/text.txt" helptext "$dir/helptext.pas" ${kind:+"$kind"}
  cp "$work/show.pas" "$dir/"
  if [[ $target == x86_64 ]]; then
    (cd "$dir" && fpc -Mtp -Rintel -Fu"$work/stand-in" show.pas) >"$dir/log" 2>&1 || status=refused
  elif [[ $target == go32v2 ]]; then
    (cd "$dir" && "$toolchain/bin/ppc386" -n "@$toolchain/fpc.cfg" -Mtp show.pas) >"$dir/log" 2>&1 ||
      status=refused
  else
    (cd "$dir" && "$toolchain/bin/ppc8086" -n "@$toolchain/fpc-$target.cfg" -Mtp -Rintel \
      show.pas) >"$dir/log" 2>&1 || status=refused
  fi
  if "$unit_limits" "$dir/text.txt" ${kind:+"$kind"} | grep -qx "$target"; then predicted=refused; fi
  echo "$target $lines $bytes $same $status $predicted $(grep -m1 -E 'Error|Fatal' "$dir/log")"
}
export -f attempt
export work make_unit unit_limits toolchain kind

for row in "${rows[@]}"; do
  read -r target lines bytes same <<<"$row"
  echo "$target $lines $bytes ${same:--}"
  echo "$target $((lines + 1)) $bytes ${same:--}"
done | xargs -P "$(nproc)" -L1 bash -c 'attempt "$@"' _ >"$work/results"

failures=0
for row in "${rows[@]}"; do
  read -r target lines bytes same <<<"$row"
  for n in "$lines" $((lines + 1)); do
    want=compiled
    [[ $n -gt $lines ]] && want=refused
    read -r _ _ _ _ status predicted why < <(grep "^$target $n $bytes ${same:--} " "$work/results")
    label="$target, $n lines of $bytes bytes"
    case $same in
      same) label+=", all equal" ;;
      */*) label+=", the last ${same%/*} topics, the first ${same#*/} links" ;;
    esac
    if [[ $status != "$want" ]]; then
      echo "FAIL $label: the compiler $status it, where the last size it takes is $lines ${why:-}"
      failures=$((failures + 1))
    elif [[ $predicted != "$status" ]]; then
      echo "FAIL $label: the compiler $status it, the compile limits said $predicted"
      failures=$((failures + 1))
    else
      echo "ok $label: $status${why:+ ($why)}"
    fi
  done
done
echo "compile limits ($targets${kind:+, $kind}): $((2 * ${#rows[@]} - failures)) passed, $failures failed"
exit $((failures > 0))
