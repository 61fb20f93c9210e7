#!/usr/bin/env bash
# The Linux recipe for checking a generated unit, as the README, the man page and the help text
# give it: the three must be the same, and it must work as written against an installed tree.
# The example of what U says for the bundled help text holds its line count.
# The portable unit's recipe too, as the README and the man page give it.
# Usage: recipe_test.sh BUILD_DIR. Exit 77 (skipped) when fpc is not installed.
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "$1")
first='qorvamel --unit --force HELP.TXT HELP'
portable_first='qorvamel --unit --portable HELP.TXT HELP'

# in_readme FIRST, in_manual FIRST: the recipe in each document, from its first command to the
# end of its block.
in_readme() { sed -n "/^$1\$/,/^\`\`\`/p" "$top/README.md" | sed '$d'; }
in_manual() {
  sed -e 's/\\-/-/g' -e 's/\\&//g' "$top/docs/qorvamel.1" | sed -n "/^$1\$/,/^\.fi/p" | sed '$d'
}
readme=$(in_readme "$first")
manual=$(in_manual "$first")
portable=$(in_readme "$portable_first")
help_text=$(tr -d '\r' <"$top/docs/qorvamel.txt" | sed -n "/^    $first\$/,/^\$/p" |
  sed -e 's/^    //' -e '/^$/d')

failures=0
# same_as_readme DOCUMENT RECIPE
same_as_readme() {
  if [[ $2 != "$readme" ]]; then
    echo "FAIL the recipe of the $1 differs from the README's:"
    diff <(echo "$readme") <(echo "$2") || true
    failures=$((failures + 1))
  fi
}
same_as_readme "man page" "$manual"
same_as_readme "help text" "$help_text"
# The line that the README and the man page show after U converts the bundled help text, whose
# lines end with CR LF, into the DOS unit.
wrote="wrote docs/qorvamel.pas ($(tr -cd '\r' <"$top/docs/qorvamel.txt" | wc -c) lines, unit qorvamel, DOS code: -p writes the portable unit)"
# The man page spells the option's minus as groff wants it.
for document in README.md docs/qorvamel.1; do
  shown=$wrote
  [[ $document == *.1 ]] && shown=${wrote//-p/\\-p}
  if ! grep -qF "$shown" "$top/$document"; then
    echo "FAIL $document does not show: $shown"
    failures=$((failures + 1))
  fi
done
if [[ -z $readme || -z $portable ]]; then
  echo "FAIL the README has no recipe beginning with: $first, or with: $portable_first"
  exit 1
fi
if [[ $(in_manual "$portable_first") != "$portable" ]]; then
  echo "FAIL the portable recipe of the man page differs from the README's:"
  diff <(echo "$portable") <(in_manual "$portable_first") || true
  failures=$((failures + 1))
fi

if ! command -v fpc >/dev/null; then
  echo "fpc not installed: the recipe is not run"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
mkdir "$work/run"
cd "$work/run"
# A DOS text with what Free Pascal's crt acts on: a line of 80 bytes (crt breaks the row after
# it), a tab, control bytes and an escape sequence, and 30 lines, past the 25 rows after which crt
# writes CR before each line feed into a pipe. The printed text is each stored line and an LF.
{
  printf '%080d\r\n' 0 | tr 0 '#'
  printf 'a tab\tin a DOS text, a quote'\''s two\r\n'
  printf 'bell\a back\b nul\0 escape \033[31mred\033[0m, lone LF\nand on\r\n'
  for ((n = 4; n <= 30; n++)); do printf 'line %d\r\n' "$n"; done
} >HELP.TXT
tr -d '\r' <HELP.TXT >expected
if ! PATH=$work/prefix/bin:$PATH bash -e -c "${readme//\/usr\/local/$work/prefix}" >log 2>&1; then
  echo "FAIL the recipe does not run as written:"
  cat log
  exit 1
fi
if ! cmp expected HELP.OUT; then
  echo "FAIL printhelp does not write the stored lines back byte for byte:"
  diff <(od -c expected) <(od -c HELP.OUT) | head -20 || true
  failures=$((failures + 1))
fi

# The portable recipe, its show run with no terminal: the end of its input is Esc, and what it
# drew is in SHOW.OUT.
mkdir "$work/portable"
cp HELP.TXT "$work/portable/"
cd "$work/portable"
if ! PATH=$work/prefix/bin:$PATH bash -e -c "${portable/%.\/show/./show </dev/null >SHOW.OUT}" \
  >log 2>&1; then
  echo "FAIL the portable recipe does not run as written:"
  cat log
  exit 1
fi
if ! grep -qa 'On-line help for' SHOW.OUT || ! grep -qa 'line 23' SHOW.OUT; then
  echo "FAIL the portable unit's show did not draw its first page"
  failures=$((failures + 1))
fi
[[ $failures -eq 0 ]] && echo "ok the recipes are the same in the documents and work"
exit $((failures > 0))
