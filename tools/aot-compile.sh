#!/usr/bin/env bash
# aot-compile.sh <managed folder> <assembly.dll> <object.o> [--cached <referenced assembly.dll>...]
# Compiles one assembly ahead of time into a static object (full AOT). The compiler's output goes
# to <object>.log; it is shown only when the compilation fails. The compiler leaves its assembler
# file (up to about 100 MB) in the temporary folder: it gets a folder of its own, removed after.
#
# --cached: the assembly and the assemblies it references (all listed after --cached) are the
# compilation's only inputs besides the tools, so the object is kept in a cache outside the build
# and later builds on this machine copy it instead of compiling again (the runtime's class
# libraries: about 30 CPU-seconds a build). The key is a SHA-256 over everything that affects the
# object: the contents of those assemblies, this script (which holds the compiler's options), the
# runtime's version and executable, and the assembler it runs. Each entry is a folder holding the
# object and its checksum, written under a temporary name and renamed into place, so that a reader
# sees a whole entry or none; an entry whose object does not match its checksum is removed and the
# object compiled again.
#   MIREL_AOT_CACHE   the cache's folder (default ${XDG_CACHE_HOME:-~/.cache}/mirel-aot);
#                     "off" compiles every time.
# The cache holds one set of entries (about 110 MB) for each runtime and set of class libraries
# the machine has had; nothing else removes them: removing the folder is always safe.
set -euo pipefail
managed="$1"; dll="$2"; obj="$3"
shift 3
cached=0
inputs=()
if [ "${1:-}" = "--cached" ]; then
  cached=1
  shift
  inputs=("$@")
fi
log="${obj%.o}.log"

compile() {
  local scratch
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/mirel-aot-XXXXXX")
  if ! TMPDIR="$scratch" MONO_PATH="$managed" mono --aot=full,static,outfile="$obj" "$dll" >"$log" 2>&1; then
    rm -rf "$scratch"
    cat "$log" >&2
    rm -f "$obj"
    exit 1
  fi
  rm -rf "$scratch"
}

cache_root=${MIREL_AOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mirel-aot}
if [ "$cached" = 0 ] || [ "$cache_root" = off ]; then
  compile
  exit 0
fi

tool_identity() {
  local path
  path=$(readlink -f "$(command -v "$1")")
  echo "$1 $path $(sha256sum <"$path" | cut -d' ' -f1)"
}
key=$(
  {
    echo "mirel aot object 1"
    sha256sum <"$0"
    mono --version | head -n 1
    tool_identity mono
    tool_identity as
    for input in "$dll" "${inputs[@]}"; do
      echo "$(basename "$input") $(sha256sum <"$input" | cut -d' ' -f1)"
    done
  } | sha256sum | cut -d' ' -f1
)
entry="$cache_root/$key"
if [ -f "$entry/object.o" ] && [ -f "$entry/object.sha256" ] &&
   [ "$(sha256sum <"$entry/object.o" | cut -d' ' -f1)" = "$(cat "$entry/object.sha256")" ]; then
  cp "$entry/object.o" "$obj.tmp"
  mv -f "$obj.tmp" "$obj"
  echo "aot-compile: $(basename "$dll") taken from the cache ($entry)" >"$log"
  exit 0
fi
# Missing, partial or corrupt: compiled again, and the entry replaced.
rm -rf "$entry"
compile
mkdir -p "$cache_root"
staging=$(mktemp -d "$cache_root/.writing-XXXXXX")
chmod 755 "$staging"
if cp "$obj" "$staging/object.o" && sha256sum <"$obj" | cut -d' ' -f1 >"$staging/object.sha256" &&
   mv -T "$staging" "$entry" 2>/dev/null; then
  :
else
  # Another build wrote the entry first (or the cache cannot be written): the object stands.
  rm -rf "$staging"
fi
