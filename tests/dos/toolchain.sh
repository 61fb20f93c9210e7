#!/usr/bin/env bash
# Builds Free Pascal's i8086-msdos cross compiler and its units from Debian's source package of
# the installed fpc, once, and prints the folder that holds it.
# Usage: toolchain.sh. Exit 77 with one line on stderr when it cannot be built here.
#
# The folder, under ${XDG_CACHE_HOME:-~/.cache}/qorvamel/, is named after the installed fpc
# version and holds bin/ppc8086 and, for each memory model in use, its units and a config:
#   fpc-small.cfg, fpc-large.cfg   (ppc8086 -n @DIR/fpc-large.cfg -Mtp -Rintel PROGRAM.pas)
# The source comes through apt with a private list of deb-src lines written from the machine's
# own apt sources, so the system's apt configuration and lists stay untouched.
set -euo pipefail

models=(small large)

skip() {
  echo "DOS tier skipped: $*" >&2
  exit 77
}

for tool in fpc fpcmake apt-get apt-config dpkg-query nasm make tar xz; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (make deps installs it)"
done

fpc_version=$(fpc -iV)
read -r source_package source_version < <(
  dpkg-query -W -f='${source:Package} ${source:Version}\n' "fp-compiler-$fpc_version" 2>/dev/null
) || skip "fpc $fpc_version is not Debian's fp-compiler package"

home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
cache=${XDG_CACHE_HOME:-$home/.cache}/qorvamel
dir=$cache/fpc-i8086-msdos-$source_version
if [[ -f $dir/complete ]]; then
  echo "$dir"
  exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/.toolchain.lock"
flock 9
if [[ -f $dir/complete ]]; then  # built by another run while this one waited
  echo "$dir"
  exit 0
fi

echo "qorvamel: building the i8086-msdos toolchain from $source_package $source_version" \
  "(once, under a minute) into $dir" >&2
work=$(mktemp -d "$cache/.build.XXXXXX")
trap 'rm -rf "$work"' EXIT
log=$work/build.log

# A deb-src line for every deb line of the machine's own sources, in a private apt tree.
apt_dir=$work/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
source_list=/etc/apt/sources.list source_parts=/etc/apt/sources.list.d/
eval "$(apt-config shell source_list Dir::Etc::sourcelist/f source_parts Dir::Etc::sourceparts/d)"
{
  cat "$source_list" 2>/dev/null || true
  cat "$source_parts"*.list 2>/dev/null || true
} | sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' >"$apt_dir/sources.list"
for parts in "$source_parts"*.sources; do
  [[ -f $parts ]] || continue
  sed 's/^Types:.*/Types: deb-src/' "$parts" >"$apt_dir/sources.list.d/$(basename "$parts")"
done
apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
)
# As root apt fetches as its own unprivileged user, which may not enter this folder.
[[ $(id -u) -eq 0 ]] && apt_options+=(-o APT::Sandbox::User=root)

mkdir "$work/source"
if ! apt-get "${apt_options[@]}" -qq update >>"$log" 2>&1 ||
  ! (cd "$work/source" && apt-get "${apt_options[@]}" -qq source --download-only \
    "$source_package=$source_version") >>"$log" 2>&1; then
  skip "Debian's source package $source_package $source_version cannot be fetched" \
    "($(grep -m1 -E '^(E|W):' "$log" || echo 'see apt'))"
fi

orig=$(find "$work/source" -name "${source_package}_*.orig.tar.*" | head -n1)
[[ -n $orig ]] || skip "the source package $source_package $source_version has no original tarball"
tar -xf "$orig" -C "$work/source" --wildcards --no-anchored \
  '*/fpcsrc/compiler/*' '*/fpcsrc/rtl/*' '*/fpcsrc/packages/rtl-console/*' \
  '*/fpcsrc/packages/rtl-extra/*'
src=$(find "$work/source" -maxdepth 2 -name fpcsrc -type d | head -n1)

fail() {
  echo "qorvamel: the i8086-msdos toolchain did not build: $1; the end of its log:" >&2
  tail -n 30 "$log" >&2
  exit 1
}

(cd "$src/compiler" && fpcmake -r -Tall) >>"$log" 2>&1 || fail "fpcmake (compiler)"
(cd "$src/rtl" && fpcmake -r -Tall) >>"$log" 2>&1 || fail "fpcmake (rtl)"
make -C "$src/compiler" -j "$(nproc)" i8086 FPC="$(command -v fpc)" >>"$log" 2>&1 ||
  fail "the compiler"

out=$work/out
mkdir -p "$out/bin"
cp "$src/compiler/ppc8086" "$out/bin/"
ppc=$out/bin/ppc8086
for model in "${models[@]}"; do
  units=$out/units/$model
  mkdir -p "$units"
  make -C "$src/rtl/msdos" clean FPC="$ppc" CPU_TARGET=i8086 OS_TARGET=msdos >>"$log" 2>&1 || true
  make -C "$src/rtl/msdos" -j "$(nproc)" all FPC="$ppc" CPU_TARGET=i8086 OS_TARGET=msdos \
    BINUTILSPREFIX= OPT="-Wm$model -Sgic -CX -XX" >>"$log" 2>&1 || fail "the $model-model rtl"
  cp "$src/rtl/units/msdos/"* "$units/"
  printf '%s\n' -Tmsdos -Pi8086 "-Wm$model" "-Fu$dir/units/$model" -CX -XX >"$out/fpc-$model.cfg"
  for unit in rtl-console/src/msdos/crt.pp rtl-extra/src/msdos/printer.pp; do
    (cd "$src/packages/$(dirname "$unit")" &&
      "$ppc" -n -Tmsdos -Pi8086 "-Wm$model" "-Fu$units" -CX -XX -Sgic -Fi../inc \
        -FU"$units" "$(basename "$unit")") >>"$log" 2>&1 || fail "$unit ($model model)"
  done
done

# Moved into place whole, so that an interrupted build leaves nothing that looks complete.
rm -rf "$dir"
mv "$out" "$dir"
touch "$dir/complete"
echo "qorvamel: the i8086-msdos toolchain is ready" >&2
echo "$dir"
