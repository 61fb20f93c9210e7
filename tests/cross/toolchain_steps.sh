# shellcheck shell=bash
# shellcheck disable=SC2034  # src and the others set here are read by the scripts that source this
# The steps every cross toolchain of the tests shares, sourced by the scripts that build one:
# each is built once from Debian's source package of the installed fpc into a folder of its own
# under ${XDG_CACHE_HOME:-~/.cache}/qorvamel/, named after the target and the fpc version.
# The source comes through apt with a private list of deb-src lines written from the machine's
# own apt sources, so the system's apt configuration and lists stay untouched.
#
#   toolchain_begin TARGET TIER TOOL...   checks the tools, prints the folder and exits when it is
#                                         built; sets dir, work, log and out
#   toolchain_source FOLDER...            fetches the source and unpacks these fpcsrc folders; sets src
#   toolchain_fail WHAT                   the build failed: WHAT and the end of its log, status 1
#   toolchain_done                        moves the finished folder into place and prints it
# A toolchain that cannot be built here skips its tier: one line on stderr, status 77.

toolchain_skip() {
  echo "$toolchain_tier skipped: $*" >&2
  exit 77
}

toolchain_begin() {
  toolchain_target=$1 toolchain_tier=$2
  shift 2
  local tool
  for tool in fpc fpcmake apt-get apt-config dpkg-query make tar xz flock "$@"; do
    command -v "$tool" >/dev/null || toolchain_skip "$tool is not installed (make deps installs it)"
  done
  local fpc_version
  fpc_version=$(fpc -iV)
  read -r source_package source_version < <(
    dpkg-query -W -f='${source:Package} ${source:Version}\n' "fp-compiler-$fpc_version" 2>/dev/null
  ) || toolchain_skip "fpc $fpc_version is not Debian's fp-compiler package"

  local home cache
  home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
  cache=${XDG_CACHE_HOME:-$home/.cache}/qorvamel
  dir=$cache/fpc-$toolchain_target-$source_version
  if [[ -f $dir/complete ]]; then
    echo "$dir"
    exit 0
  fi
  mkdir -p "$cache"
  exec 9>"$cache/.toolchain.lock"
  flock 9
  if [[ -f $dir/complete ]]; then # built by another run while this one waited
    echo "$dir"
    exit 0
  fi

  echo "qorvamel: building the $toolchain_target toolchain from $source_package $source_version" \
    "(once, under a minute) into $dir" >&2
  work=$(mktemp -d "$cache/.build.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  log=$work/build.log
  out=$work/out
  mkdir -p "$out"
}

# A deb-src line for every deb line of the machine's own sources, in a private apt tree.
toolchain_source() {
  local apt_dir=$work/apt
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  local source_list=/etc/apt/sources.list source_parts=/etc/apt/sources.list.d/ parts
  eval "$(apt-config shell source_list Dir::Etc::sourcelist/f source_parts Dir::Etc::sourceparts/d)"
  {
    cat "$source_list" 2>/dev/null || true
    cat "$source_parts"*.list 2>/dev/null || true
  } | sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' >"$apt_dir/sources.list"
  for parts in "$source_parts"*.sources; do
    [[ -f $parts ]] || continue
    sed 's/^Types:.*/Types: deb-src/' "$parts" >"$apt_dir/sources.list.d/$(basename "$parts")"
  done
  local apt_options=(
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
    toolchain_skip "Debian's source package $source_package $source_version cannot be fetched" \
      "($(grep -m1 -E '^(E|W):' "$log" || echo 'see apt'))"
  fi

  local orig folder patterns=()
  orig=$(find "$work/source" -name "${source_package}_*.orig.tar.*" | head -n1)
  [[ -n $orig ]] ||
    toolchain_skip "the source package $source_package $source_version has no original tarball"
  for folder in "$@"; do patterns+=("*/fpcsrc/$folder/*"); done
  tar -xf "$orig" -C "$work/source" --wildcards --no-anchored "${patterns[@]}"
  src=$(find "$work/source" -maxdepth 2 -name fpcsrc -type d | head -n1)
}

toolchain_fail() {
  echo "qorvamel: the $toolchain_target toolchain did not build: $1; the end of its log:" >&2
  tail -n 30 "$log" >&2
  exit 1
}

# Moved into place whole, so that an interrupted build leaves nothing that looks complete.
toolchain_done() {
  rm -rf "$dir"
  mv "$out" "$dir"
  touch "$dir/complete"
  echo "qorvamel: the $toolchain_target toolchain is ready" >&2
  echo "$dir"
}
