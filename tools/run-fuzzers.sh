#!/usr/bin/env bash
# Fuzzes every target of the given builds for a bounded time, on top of their seeds, a few
# targets at once: the sanitizer build's libFuzzer targets (tests/Fuzz) and the plain build's
# targets of the game's managed parsers (mirel-managed-fuzz, tests/Game), which take the same
# options. Any crash, sanitizer report, timeout, leak or out-of-memory fails the run: the inputs
# are kept in the findings folder and the way to replay each is printed.
#
#   tools/run-fuzzers.sh [build folder ...]      (default: build-asan, from `make test SANITIZE=1`;
#                                                 CI adds build, the plain build)
#
#   FUZZ_BUDGET    the run's fuzzing time in seconds of wall clock (default 150). Each target gets
#                  5 seconds, and of what is left the part that its share, set where it is
#                  declared in tests/Fuzz/CMakeLists.txt, has of all shares, so that a new target
#                  takes time from the others instead of lengthening the run.
#   FUZZ_SECONDS   fuzzing time of every target, in place of the budget's parts
#   FUZZ_JOBS      targets run at once (default 2)
#   FUZZ_FINDINGS  folder for the inputs of findings (default <build folder>/fuzz-findings)
#   FUZZ_LEAK_INPUTS=1  check for leaks after every input that allocated more than it freed.
#                  Off by default: the engine's allocator grows its ownership map under every
#                  fresh address, so that check would run after nearly every input, several
#                  times slower. Leaks are still caught when each target ends; the run then
#                  replays the target's grown corpus with the check after each input, which saves
#                  the input that leaks.
set -uo pipefail
cd "$(dirname "$0")/.."

builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(build-asan)
build=${builds[0]}
# Each build's lists: "target binary seeds dictionary seconds [probe]" a line.
lists=()
for folder in "${builds[@]}"; do
  found=0
  for candidate in "$folder/tests/Fuzz/fuzz-targets.txt" "$folder/tests/Game/managed-fuzz-targets.txt"; do
    [ -f "$candidate" ] && lists+=("$candidate") && found=1
  done
  if [ "$found" = 0 ]; then
    echo "run-fuzzers: $folder has no fuzz targets: build it (the sanitizer build with 'make build SANITIZE=1', clang)" >&2
    exit 1
  fi
done
list=$(mktemp /tmp/mirel-fuzz-list-XXXXXX)
cat "${lists[@]}" >"$list"
jobs=${FUZZ_JOBS:-2}
findings=$(realpath -m "${FUZZ_FINDINGS:-$build/fuzz-findings}")
rm -rf "$findings"
mkdir -p "$findings"
# The corpora grow here during the run; the seeds in the build tree stay as the build wrote them.
work=$(mktemp -d /tmp/mirel-fuzz-run-XXXXXX)
trap 'rm -rf "$work" "$list"' EXIT

run_target() {
  local name=$1 binary=$2 seeds=$3 dictionary=$4 seconds=$5 probe=$6
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024
                 -detect_leaks="${FUZZ_LEAK_INPUTS:-0}" -close_fd_mask=1 -print_final_stats=1
                 -artifact_prefix="$findings/$name-")
  [ "$dictionary" != "-" ] && options+=(-dict="$dictionary")
  mkdir -p "$work/corpus-$name"
  local corpora=("$work/corpus-$name")
  [ "$seeds" != "-" ] && corpora+=("$seeds")
  # A managed target's runner is told its probe first.
  local command=("$binary")
  [ -n "$probe" ] && command+=("$probe")
  "${command[@]}" "${options[@]}" "${corpora[@]}" >"$work/$name.log" 2>&1
  local status=$?
  if [ "$status" != 0 ] && [ "${FUZZ_LEAK_INPUTS:-0}" = 0 ] && grep -q 'ERROR: LeakSanitizer' "$work/$name.log"; then
    # Found when the target ended: the unit libFuzzer saved then is not the cause. Replay the
    # corpus with a leak check after each input to find and save the one that leaks.
    rm -f "$findings/$name-crash-da39a3ee5e6b4b0d3255bfef95601890afd80709"
    echo "fuzz: $name leaked; replaying its corpus to find the input" >&2
    timeout 300 "${command[@]}" -runs=0 -detect_leaks=1 -close_fd_mask=1 -artifact_prefix="$findings/$name-" \
      "${corpora[@]}" >"$work/$name.leaks.log" 2>&1
  fi
  echo "$status" >"$work/$name.status"
}

budget=${FUZZ_BUDGET:-150}
total_share=$(awk '!/^#/ && NF >= 5 { sum += $5 } END { print sum + 0 }' "$list")
[ "$total_share" -gt 0 ] || total_share=1
# Every target's least time (libFuzzer's start and the seeds' replay come first), and what the
# shares divide: the run's fuzzing seconds over all jobs less the least times.
least=5
target_count=$(awk '!/^#/ && NF >= 5 { n++ } END { print n + 0 }' "$list")
shared_seconds=$(( budget * jobs - least * target_count ))
[ "$shared_seconds" -gt 0 ] || shared_seconds=0

names=()
while read -r name binary seeds dictionary share probe; do
  case "$name" in ''|'#'*) continue ;; esac
  if [ ! -x "$binary" ]; then
    echo "run-fuzzers: $binary is not built" >&2
    exit 1
  fi
  names+=("$name")
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  seconds=${FUZZ_SECONDS:-$(( least + shared_seconds * ${share:-30} / total_share ))}
  echo "fuzz: $name for ${seconds}s"
  run_target "$name" "$binary" "$seeds" "$dictionary" "$seconds" "$probe" &
done <"$list"
wait

passed=0
failed=0
for name in "${names[@]}"; do
  status=$(cat "$work/$name.status" 2>/dev/null || echo 1)
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name.log" | grep -o '[0-9]*$' || true)
  if [ "$status" = 0 ]; then
    passed=$((passed + 1))
    echo "fuzz: $name: ${runs:-?} inputs, nothing found"
    continue
  fi
  failed=$((failed + 1))
  binary=$(awk -v n="$name" '$1 == n { print $2 ($6 != "" ? " " $6 : "") }' "$list")
  echo "fuzz: $name FAILED (exit status $status); its report:"
  # The report from its first line, cut after 30 lines (deep recursions), then its summary.
  # Without a recognised report, the end of its output.
  awk '/ERROR: |runtime error: |fuzz check failed|Test unit written/ { on = 1 }
       on && shown < 30 { print; shown++ }
       on && shown >= 30 && /^SUMMARY: |Test unit written/ { print }' "$work/$name.log" >"$work/$name.report"
  [ -s "$work/$name.report" ] || tail -n 20 "$work/$name.log" >"$work/$name.report"
  sed 's/^/    /' "$work/$name.report"
  if [ -f "$work/$name.leaks.log" ]; then
    echo "  the replay of its corpus for the leaking input:"
    grep -E 'SUMMARY|Test unit written' "$work/$name.leaks.log" | sed 's/^/    /'
  fi
  cp -r "$work/corpus-$name" "$findings/corpus-$name"
  echo "  the corpus it had grown: $findings/corpus-$name"
  for input in "$findings/$name"-*; do
    [ -e "$input" ] || continue
    echo "  input saved: $input ($(stat -c %s "$input") bytes); replay it with:"
    echo "    $binary $input"
    if [ "$(stat -c %s "$input")" -le 4096 ]; then
      echo "  the input, in base64 (base64 -d > input):"
      base64 -w 76 "$input" | sed 's/^/    /'
    fi
  done
done
echo "Fuzzing: $passed passed, $failed failed"
[ "$failed" = 0 ]
