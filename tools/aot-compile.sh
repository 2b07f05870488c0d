#!/usr/bin/env bash
# aot-compile.sh <managed folder> <assembly.dll> <object.o>
# Compiles one assembly ahead of time into a static object (full AOT). The compiler's output goes
# to <object>.log; it is shown only when the compilation fails. The compiler leaves its assembler
# file (up to about 100 MB) in the temporary folder: it gets a folder of its own, removed after.
set -euo pipefail
managed="$1"; dll="$2"; obj="$3"
log="${obj%.o}.log"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/mirel-aot-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
if ! TMPDIR="$scratch" MONO_PATH="$managed" mono --aot=full,static,outfile="$obj" "$dll" >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$obj"
  exit 1
fi
