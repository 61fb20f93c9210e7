#!/usr/bin/env bash
# A unit with topics on its real target: the example's text written as a unit with topics,
# compiled for 16-bit DOS (large model) into the harness and run in headless DOSBox, and compiled
# with fpc for Linux into a program that calls scrollat alike; after the same keys each screen DOS
# showed (characters and attributes at $B800:0000) must be the one Linux shows in a pty, and
# helpcontext and helpline the same.
# Usage: topics_test.sh DOS_MODEL QORVAMEL. Exit 77 (skipped), with one line, when the toolchain
# cannot be built here, or DOSBox or fpc is missing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
dos_model=$(realpath "$1")
qorvamel=$(realpath "$2")

for tool in dosbox fpc; do
  command -v "$tool" >/dev/null || {
    echo "DOS topics skipped: $tool is not installed (make deps installs it)" >&2
    exit 77
  }
done
toolchain=$(bash "$here/toolchain.sh") || exit $?

work=$(mktemp -d)
trap '[[ -n ${KEEP_DOS_WORK:-} ]] || rm -rf "$work"' EXIT

# Each case: the topic scrollat opens (a number), then the keys.
cases=(
  "10"
  "10 pgdn"
  "10 tab"
  "10 down down tab tab enter"
  "10 down down tab tab enter backspace"
  "10 shifttab enter altf1"
  "10 f1"
  "10 f1 tab tab tab"
  "10 ctrlpgdn ctrlpgdn"
  "10 ctrlpgup ctrlpgup"
  "10 / Search enter"
  "10 / nowhere enter"
  "999"
  "999 down"
)

(cd "$work" && "$qorvamel" --unit --topics --title "TOPICS DEMO" "$here/../../examples/topics.txt" \
  helptext)
mkdir "$work/dos" "$work/linux"
cp "$work/helptext.pas" "$here/harness.pas" "$work/dos/"
if ! (cd "$work/dos" && "$toolchain/bin/ppc8086" -n "@$toolchain/fpc-large.cfg" -Mtp -dTOPICS \
  harness.pas) >"$work/dos.log" 2>&1; then
  echo "FAIL: the harness does not compile for DOS with the unit with topics"
  cat "$work/dos.log"
  exit 1
fi
cp "$work/helptext.pas" "$work/linux/"
cat >"$work/linux/show.pas" <<'EOF'
program show;
uses helptext;
var context, fault : integer;
begin
val(paramstr(1), context, fault);
scrollat(context);
writeln('helpcontext ', helpcontext, ' helpline ', helpline);
end.
EOF
if ! (cd "$work/linux" && fpc -Mtp show.pas) >"$work/linux.log" 2>&1; then
  echo "FAIL: the program does not compile for Linux with the unit with topics"
  cat "$work/linux.log"
  exit 1
fi

runs=()
i=0
for case in "${cases[@]}"; do
  i=$((i + 1))
  read -r context keys <<<"$case"
  run=$work/run$i
  mkdir -p "$run/c"
  cp "$work/dos/harness.exe" "$run/c/HARNESS.EXE"
  # shellcheck disable=SC2086  # keys are words
  { echo scrollat && echo "$context" && "$dos_model" job $keys | tail -n +2; } >"$run/c/JOB.TXT"
  printf '[cpu]\ncore=normal\ncycles=fixed 50000\n[autoexec]\nmount c "%s"\nc:\nHARNESS.EXE\nexit\n' \
    "$run/c" >"$run/dosbox.conf"
  runs+=("$run")
done
# DOSBox always exits 0; what the harness wrote is all that counts.
printf '%s\n' "${runs[@]}" | HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  xargs -P "$(nproc)" -I{} timeout -k 5 60 dosbox -conf {}/dosbox.conf -noconsole -exit \
  >"$work/dosbox.log" 2>&1 || true

failures=0
i=0
for case in "${cases[@]}"; do
  i=$((i + 1))
  read -r context keys <<<"$case"
  run=$work/run$i/c
  # shellcheck disable=SC2086  # keys are words
  if output=$(/usr/bin/python3 "$here/linux_screen.py" "$work/linux/show" "$context" \
    "$run/SCREEN.BIN" "$run/OUT.TXT" $keys 2>&1); then
    echo "ok scrollat($context) after: ${keys:-no key}"
  else
    echo "FAIL scrollat($context) after: ${keys:-no key}"
    echo "$output"
    failures=$((failures + 1))
  fi
done
echo "DOS topics: $((${#cases[@]} - failures)) passed, $failures failed"
exit $((failures > 0))
