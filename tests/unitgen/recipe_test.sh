#!/usr/bin/env bash
# The Linux recipe for checking a generated unit, as the README, the man page and the help text
# give it: the three must be the same, and it must work as written against an installed tree.
# Usage: recipe_test.sh BUILD_DIR. Exit 77 (skipped) when fpc is not installed.
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "$1")
first='qorvamel --unit --force HELP.TXT HELP'

# The recipe in each document: from its first command to the end of its block.
readme=$(sed -n "/^$first\$/,/^\`\`\`/p" "$top/README.md" | sed '$d')
manual=$(sed -e 's/\\-/-/g' -e 's/\\&//g' "$top/docs/qorvamel.1" | sed -n "/^$first\$/,/^\.fi/p" |
  sed '$d')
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
if [[ -z $readme ]]; then
  echo "FAIL the README has no recipe beginning with: $first"
  exit 1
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
printf 'first line\r\nIt'\''s the second\r\n\r\nthe last\r\n' >HELP.TXT
if ! PATH=$work/prefix/bin:$PATH bash -e -c "${readme//\/usr\/local/$work/prefix}" >log 2>&1; then
  echo "FAIL the recipe does not run as written:"
  cat log
  exit 1
fi
if [[ $(./printhelp) != $'first line\nIt\'s the second\n\nthe last' ]]; then
  echo "FAIL printhelp does not write the text back:"
  ./printhelp
  failures=$((failures + 1))
fi
[[ $failures -eq 0 ]] && echo "ok the recipe is the same in the three documents and works"
exit $((failures > 0))
