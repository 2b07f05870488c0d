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
#   FUZZ_BUDGET    the run's fuzzing time in seconds of wall clock (default 150). Every target's
#                  seeds are replayed first (cheap); then the targets of this run's round are
#                  fuzzed in what is left, each for the part that its share, set where it is
#                  declared in tests/Fuzz/CMakeLists.txt, has of the round's shares.
#   FUZZ_ROUNDS    the targets are dealt into this many rounds (default 6), balanced by share;
#                  each run fuzzes one round, the next run the next, so that every target is
#                  fuzzed once every FUZZ_ROUNDS runs and each gets about FUZZ_ROUNDS times the
#                  time it would get if all were fuzzed in every run. 1 fuzzes all in every run.
#   FUZZ_ROUND     the round to fuzz (0 .. FUZZ_ROUNDS-1) in place of the machine's run counter
#   FUZZ_STATE     the machine's fuzzing state, kept between runs outside the clone (default
#                  ${XDG_CACHE_HOME:-~/.cache}/mirel-fuzz): the run counter and each target's
#                  corpus, which each run grows further. "-" keeps nothing (a corpus per run).
#   FUZZ_SECONDS   fuzzing time of every target of the round, in place of the budget's parts
#   FUZZ_JOBS      targets run at once (default 2)
#   FUZZ_REPLAY=0  leaves out the replay of the seeds of the targets outside the round, for a run
#                  right after ctest has replayed every target's seeds with the same options (its
#                  tests labelled Fuzz): CI. The budget is then all fuzzing time.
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
work=$(mktemp -d /tmp/mirel-fuzz-run-XXXXXX)
trap 'rm -rf "$work" "$list"' EXIT
# The corpora grow in the machine's state folder, from run to run; the seeds in the build tree
# stay as the build wrote them. A second run on the machine at the same time (or FUZZ_STATE=-)
# grows corpora of its own that end with the run.
state=${FUZZ_STATE:-${XDG_CACHE_HOME:-$HOME/.cache}/mirel-fuzz}
if [ "$state" != "-" ] && mkdir -p "$state/corpus" 2>/dev/null && exec 9>"$state/lock" && flock -n 9; then
  corpus_root=$state/corpus
  runs_done=$(cat "$state/run-count" 2>/dev/null || echo 0)
  case "$runs_done" in ''|*[!0-9]*) runs_done=0 ;; esac
  echo $((runs_done + 1)) >"$state/run-count"
else
  [ "$state" = "-" ] || echo "run-fuzzers: $state is busy or cannot be written: the corpora end with this run" >&2
  corpus_root=$work/corpus
  mkdir -p "$corpus_root"
  runs_done=$(( $(date -u +%s) / 86400 ))
fi

run_target() {
  local name=$1 binary=$2 seeds=$3 dictionary=$4 seconds=$5 probe=$6
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024
                 -detect_leaks="${FUZZ_LEAK_INPUTS:-0}" -close_fd_mask=1 -print_final_stats=1
                 -artifact_prefix="$findings/$name-")
  [ "$dictionary" != "-" ] && options+=(-dict="$dictionary")
  mkdir -p "$corpus_root/$name"
  local corpora=("$corpus_root/$name")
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

# The seeds of a target outside the round, replayed once with libFuzzer's checks as ctest runs them.
replay_seeds() {
  local name=$1 binary=$2 seeds=$3 probe=$4
  local command=("$binary")
  [ -n "$probe" ] && command+=("$probe")
  local inputs=()
  [ "$seeds" != "-" ] && inputs+=("$seeds")
  "${command[@]}" -runs=0 -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -close_fd_mask=1 \
    -print_final_stats=1 -artifact_prefix="$findings/$name-" "${inputs[@]}" >"$work/$name.log" 2>&1
  echo $? >"$work/$name.status"
}

budget=${FUZZ_BUDGET:-150}
rounds=${FUZZ_ROUNDS:-6}
[ "$rounds" -ge 1 ] 2>/dev/null || rounds=1
round=${FUZZ_ROUND:-$(( runs_done % rounds ))}
# The rounds, dealt from the list: the largest share first, each to the round with the least
# shares so far (the first of them on a tie), so that every round is about as long and the order
# of the list decides the rest.
awk '!/^#/ && NF >= 5 { print NR, $1, $5 }' "$list" | sort -k3,3nr -k1,1n |
  awk -v rounds="$rounds" '{ best = 0; for (r = 1; r < rounds; r++) if (sum[r] < sum[best]) best = r
                            sum[best] += $3; print $2, best }' >"$work/rounds"
in_round() { awk -v n="$1" -v r="$round" '$1 == n && $2 == r { found = 1 } END { exit !found }' "$work/rounds"; }
round_share=$(awk -v r="$round" 'NR == FNR { if ($2 == r) mine[$1] = 1; next }
                                 !/^#/ && NF >= 5 && ($1 in mine) { sum += $5 } END { print sum + 0 }' "$work/rounds" "$list")
[ "$round_share" -gt 0 ] || round_share=1
echo "fuzz: round $round of $rounds (run $((runs_done + 1)) here); corpora in $corpus_root"

names=()
fuzzed=()
replay=${FUZZ_REPLAY:-1}
started=$(date +%s)
# Every target's seeds first: the whole list is checked in every run (FUZZ_REPLAY=0: ctest has
# checked them just before).
while read -r name binary seeds dictionary share probe; do
  case "$name" in ''|'#'*) continue ;; esac
  if [ ! -x "$binary" ]; then
    echo "run-fuzzers: $binary is not built" >&2
    exit 1
  fi
  names+=("$name")
  if in_round "$name"; then fuzzed+=("$name"); continue; fi
  if [ "$replay" = 0 ]; then echo 0 >"$work/$name.status"; echo "replay-skipped" >"$work/$name.log"; continue; fi
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  replay_seeds "$name" "$binary" "$seeds" "$probe" &
done <"$list"
wait
replayed=$(( $(date +%s) - started ))
if [ "$replay" = 0 ]; then
  echo "fuzz: the seeds of the $(( ${#names[@]} - ${#fuzzed[@]} )) targets outside the round were replayed by ctest; ${#fuzzed[@]} targets fuzzed"
else
  echo "fuzz: the seeds of the $(( ${#names[@]} - ${#fuzzed[@]} )) targets outside the round replayed in ${replayed}s; ${#fuzzed[@]} targets fuzzed"
fi
# What is left of the budget, over all jobs, is shared by the round's targets (each at least 5 s:
# libFuzzer's start and the replay of its corpus come first).
least=5
shared_seconds=$(( (budget - replayed) * jobs - least * ${#fuzzed[@]} ))
[ "$shared_seconds" -gt 0 ] || shared_seconds=0
# The round's targets start longest first, each when a job is free, so that the jobs end
# together near the budget (in the list's order a long target could start last and run alone).
while read -r name binary seeds dictionary share probe; do
  case "$name" in ''|'#'*) continue ;; esac
  in_round "$name" || continue
  seconds=${FUZZ_SECONDS:-$(( least + shared_seconds * ${share:-30} / round_share ))}
  echo "$seconds $name $binary $seeds $dictionary $probe"
done <"$list" | sort -k1,1nr -s >"$work/order"
while read -r seconds name binary seeds dictionary probe; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  echo "fuzz: $name for ${seconds}s"
  run_target "$name" "$binary" "$seeds" "$dictionary" "$seconds" "${probe:-}" &
done <"$work/order"
wait

passed=0
failed=0
for name in "${names[@]}"; do
  status=$(cat "$work/$name.status" 2>/dev/null || echo 1)
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name.log" | grep -o '[0-9]*$' || true)
  if [ "$status" = 0 ]; then
    passed=$((passed + 1))
    if in_round "$name"; then
      echo "fuzz: $name: ${runs:-?} executions, nothing found; its corpus holds $(find "$corpus_root/$name" -type f | wc -l) inputs"
    elif [ "$replay" = 0 ]; then
      echo "fuzz: $name: its seeds were replayed by ctest"
    else
      echo "fuzz: $name: ${runs:-?} seeds replayed, nothing found"
    fi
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
  if [ -d "$corpus_root/$name" ]; then
    cp -r "$corpus_root/$name" "$findings/corpus-$name"
    echo "  the corpus it had grown: $findings/corpus-$name"
  fi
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
