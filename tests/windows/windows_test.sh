#!/usr/bin/env bash
# The zip for Windows users, and the qorvamel.exe in it, cross-built here with mingw-w64: the
# zip must hold the program stripped, with its version and manifest, the help text in the Windows
# reading and the example. Then that qorvamel.exe against the Linux build: each case runs both
# with the same arguments (Windows paths for the Windows run where the case says so), in
# directories of their own holding the same files, and every unit either writes must be
# byte for byte the other's, with the same status.
# Usage: windows_test.sh QORVAMEL SOURCE_DIR WINDOWS_BUILD_DIR WINE_PREFIX; the program is
# built there first (build.sh). Exit 77 (skipped), with one line, when mingw-w64 or wine is not
# installed.
# shellcheck disable=SC2317  # the text_* functions are called by name
set -euo pipefail

linux=$(realpath "$1")
source_dir=$(realpath "$2")
build=$3
command -v wine >/dev/null || {
  echo "windows tier skipped: wine is not installed (make deps installs it)" >&2
  exit 77
}
bash "$source_dir/tests/windows/build.sh" "$build" || exit $?
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
folder=$build/zip/qorvamel-$version-win64
windows=$(realpath "$folder/qorvamel.exe")
# A private prefix, kept in the build folder: only the first start builds it (several seconds).
mkdir -p "$4"
WINEPREFIX=$(realpath "$4")
# Wine names files in the locale's character set: a UTF-8 one, whatever the caller's
# environment holds (a fresh machine's may hold none); C.UTF-8 is always installed.
export WINEPREFIX WINEDEBUG=-all LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"; wineserver -k 2>/dev/null || true' EXIT

failures=0
# zip_fault: what is wrong with the zip, or nothing.
zip_fault() {
  local listed expected
  [[ -f $build/qorvamel-$version-win64.zip ]] || { echo "no qorvamel-$version-win64.zip"; return; }
  listed=$(cd "$folder" && find . -type f | sort)
  expected=$( (printf '%s\n' ./qorvamel.exe ./qorvamel.txt && cd "$source_dir" && find ./examples -type f) | sort)
  [[ $listed == "$expected" ]] || { echo "it holds [$listed], not [$expected]"; return; }
  ! x86_64-w64-mingw32-objdump -h "$windows" | grep -q '\.debug' || { echo "the program is not stripped"; return; }
  /usr/bin/python3 - "$windows" "$version" <<'PYTHON' || return 0
import sys
program, version = open(sys.argv[1], "rb").read(), sys.argv[2]
key = "ProductVersion\0".encode("utf-16-le")
wants = {"the manifest's long paths": b"<longPathAware", "its UTF-8": b">UTF-8</activeCodePage>",
         "the version " + version: key + (version + "\0").encode("utf-16-le")}
missing = [what for what, text in wants.items() if text not in program]
print(f"the program lacks {', '.join(missing)}" if missing else "", end="")
PYTHON
  # The help text's Windows reading: the break that Windows has, PATH rather than make install,
  # and the folder that this zip makes.
  local help
  help=$(tr -d '\r' <"$folder/qorvamel.txt")
  [[ $help == *Ctrl-Break* && $help == *PATH* && $help != *"Ctrl-\\"* && $help != *"make install"* &&
    $help == *"qorvamel-$version-win64"* ]] || echo "qorvamel.txt is not the Windows reading"
}
fault=$(zip_fault)
if [[ -z $fault ]]; then
  echo "ok the zip: qorvamel-$version-win64.zip"
else
  echo "FAIL the zip: $fault"
  failures=$((failures + 1))
fi

text_help() { cp "$source_dir/docs/qorvamel.txt" "$1"; }
text_windows_help() { cp "$source_dir/docs/qorvamel-windows.txt" "$1"; }
text_utf8() {
  printf 'caf\xc3\xa9 \xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90 \xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x82\xac\n\tone tab\nlast\n' >"$1"
}
text_dos() { printf 'line one\r\nbox \xc4\xcd\xb3 and a lone\nfeed\r\n\r\nend\x1aafter the end' >"$1"; }
text_random() {
  /usr/bin/python3 -c 'import random, sys; random.seed(22); sys.stdout.buffer.write(random.randbytes(200000))' >"$1"
}
text_long() { awk 'BEGIN { for (n = 1; n <= 32766; n++) printf "line %05d\n", n }' >"$1"; }
text_too_long() { awk 'BEGIN { for (n = 1; n <= 32767; n++) printf "line %05d\n", n }' >"$1"; }
text_empty() { : >"$1"; }

# Six folders of 50 letters: a path through them is longer than the 259 characters Windows' file
# calls take without the \\?\ form.
deep=$(printf 'd%.0s' {1..50})
deep=$deep/$deep/$deep/$deep/$deep/$deep

# Each case: its name, the text, the Linux arguments, and the Windows ones where they differ
# ("=": the same). "<" as the last argument feeds the text on standard input instead.
cases=(
  "help|help|--unit text.txt HELP|="
  "the Windows help|windows_help|--unit text.txt HELP|="
  "portable|help|--unit --portable text.txt HELP|="
  "utf8|utf8|--unit text.txt|="
  "dos|dos|--unit text.txt DOSTEXT|="
  "dos rules|utf8|--unit --dos text.txt|="
  "random bytes|random|--unit text.txt|="
  "32,766 lines|long|--unit text.txt|="
  "32,767 lines|too_long|--unit text.txt|="
  "empty|empty|--unit text.txt|="
  "title|help|--unit --title caf\xc3\xa9 text.txt|="
  "stdin|help|--unit - <|="
  "default name in a directory|help|--unit dir/help.txt|--unit dir\\help.txt"
  "unit in a directory|help|--unit text.txt dir/HELP|--unit text.txt dir\\HELP"
  "unit in a directory named -out|help|--unit text.txt -out/HELP|--unit text.txt -out\\HELP"
  "missing input|help|--unit none.txt|="
  "device name|help|--unit text.txt nul|="
  "existing unit|help|--unit text.txt old|="
  "existing unit forced|help|--unit --force text.txt old|="
  "read-only unit|help|--unit --force text.txt readonly|="
  "missing directory|help|--unit text.txt nodir/HELP|--unit text.txt nodir\\HELP"
  "the viewer without a terminal|help|text.txt|="
  "the device CON as the input|help|--unit CON|="
  "the device aux.txt as the input|help|--unit aux.txt|="
  "the device COM1 as the input|help|--unit COM1|="
  "a text and a unit deeper than 259 characters|help|--unit $deep/text.txt $deep/HELP|="
)

# run SIDE PROGRAM ARGS...: runs one side in its own directory; prints the status (124 for a run
# that has not ended within two minutes).
run() {
  local side=$1 status=0
  shift
  cd "$work/$side"
  if [[ ${*: -1} == "<" ]]; then
    timeout 120 "${@:1:$#-1}" <text.txt >out.log 2>&1 || status=$?
  else
    timeout 120 "$@" </dev/null >out.log 2>&1 || status=$?
  fi
  cd "$work"
  echo "$status"
}

for entry in "${cases[@]}"; do
  IFS='|' read -r name text linux_args windows_args <<<"$entry"
  [[ $windows_args == "=" ]] && windows_args=$linux_args
  for side in linux windows; do
    rm -rf "${work:?}/$side"
    mkdir -p "$work/$side/dir" "$work/$side/-out" "$work/$side/$deep"
    "text_$text" "$work/$side/text.txt"
    # A text that Linux would read, named as a device: never opened on either system.
    for copy in dir/help.txt CON aux.txt COM1 "$deep/text.txt"; do
      cp "$work/$side/text.txt" "$work/$side/$copy"
    done
    echo "an old unit" >"$work/$side/old.pas"
    echo "a read-only unit" >"$work/$side/readonly.pas"
    chmod a-w "$work/$side/readonly.pas"
  done
  # The arguments, split at blanks, with printf's escapes (the title's é) made bytes.
  read -ra linux_words <<<"$(printf '%b' "$linux_args")"
  read -ra windows_words <<<"$(printf '%b' "$windows_args")"
  linux_status=$(run linux "$linux" "${linux_words[@]}")
  windows_status=$(run windows wine "$windows" "${windows_words[@]}")
  units=$(cd "$work/linux" && find . -name '*.pas' ! -name old.pas ! -name readonly.pas | sort)
  windows_units=$(cd "$work/windows" && find . -name '*.pas' ! -name old.pas ! -name readonly.pas | sort)
  if [[ $linux_status != "$windows_status" ]]; then
    echo "FAIL $name: status $windows_status on Windows, $linux_status on Linux"
    cat "$work/windows/out.log"
    failures=$((failures + 1))
  elif [[ $units != "$windows_units" ]]; then
    echo "FAIL $name: Windows wrote [$windows_units], Linux [$units]"
    failures=$((failures + 1))
  elif ! (cd "$work" && for unit in $units old.pas readonly.pas; do cmp "linux/$unit" "windows/$unit"; done); then
    echo "FAIL $name: the units differ"
    failures=$((failures + 1))
  elif [[ $name == "the device "* ]] && ! grep -q "names the device" "$work/windows/out.log"; then
    echo "FAIL $name: no reason given: $(cat "$work/windows/out.log")"
    failures=$((failures + 1))
  else
    echo "ok $name (status $linux_status${units:+, }${units//$'\n'/ })"
  fi
done
# A backslash separates the components there, so messages show it as typed, not escaped.
mkdir -p "$work/said"
cd "$work/said"
text_help text.txt
wine "$windows" --unit text.txt 'nodir\HELP' >said.log 2>&1 || true
if grep -qF 'cannot create nodir\HELP.pas:' said.log; then
  echo "ok a path with backslashes in a message"
else
  echo "FAIL a path with backslashes in a message: $(cat said.log)"
  failures=$((failures + 1))
fi
cd "$work"

# What the console shows of a message is its own text, read back from its cells: naïve.txt reads
# naïve.txt there, whatever the console's code page; into a file the message is UTF-8.
naive=$(printf 'na\xc3\xafve.txt')
mkdir -p "$work/console"
cd "$work/console"
said=(env LC_ALL=C.UTF-8 /usr/bin/python3 "$source_dir/tests/cross/wine_pty.py" run
  "$(realpath "$build/console_said.exe")" said.txt "$windows")
for entry in "--unit|qorvamel: $naive not found." "|$naive not found!"; do
  IFS='|' read -r option message <<<"$entry"
  rm -f said.txt
  "${said[@]}" ${option:+"$option"} "$naive" >wine.log 2>&1 || true
  if grep -qxF "$message" said.txt 2>/dev/null; then
    echo "ok the console reads: $message"
  else
    echo "FAIL the console does not read: $message; it shows: $(cat said.txt 2>/dev/null) $(cat wine.log)"
    failures=$((failures + 1))
  fi
done
LC_ALL=C.UTF-8 wine "$windows" --unit "$naive" 2>said.log || true
if [[ $(cat said.log) == "qorvamel: $naive not found."$'\r' ]]; then
  echo "ok a message into a file is UTF-8"
else
  echo "FAIL a message into a file is not UTF-8: $(od -c said.log | head -3)"
  failures=$((failures + 1))
fi
cd "$work"

# The viewer on wine's console in a pty: PgDn, Down, then U and a name write the unit the
# conversion writes; Ctrl-C, which wine's console signals whatever its mode, is the break there.
mkdir -p "$work/viewer" "$work/linux_viewer"
text_help "$work/viewer/help.txt"
cd "$work/linux_viewer"
"$linux" --unit ../viewer/help.txt SEEN
cd "$work/viewer"
smoke=(/usr/bin/python3 "$source_dir/tests/windows/viewer_smoke.py" "$windows" help.txt)
if ! "${smoke[@]}" 0 "wrote SEEN.pas" '\x1b[6~' '\x1b[B' U 'SEEN\r'; then
  echo "FAIL the viewer's keys and U under wine"
  failures=$((failures + 1))
elif ! cmp SEEN.pas ../linux_viewer/SEEN.pas; then
  echo "FAIL the viewer's U under wine wrote another unit than --unit"
  failures=$((failures + 1))
else
  echo "ok the viewer's keys and U under wine"
fi
if "${smoke[@]}" 255 "^C" '\x03'; then
  echo "ok the break in the viewer under wine"
else
  echo "FAIL the break in the viewer under wine"
  failures=$((failures + 1))
fi
cd "$work"
exit $((failures > 0))
