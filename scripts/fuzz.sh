#!/usr/bin/env bash
# Fuzzes every target for SECONDS_PER_TARGET seconds (default 60) with
# libFuzzer on a clang build with AddressSanitizer and UBSan (build-fuzz/),
# the targets side by side, as many at once as there are cores.
# Fails when any target crashes, leaks, times out or runs out of memory; the
# input that did it is minimised where libFuzzer can and copied into
# fuzz/regression/<target>/, which the normal test suite replays.
#
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]" >&2
  exit 2
fi

# target  seed corpus  dictionary (- for none)  longest input
# The plot job's inputs are bounded so that a board cannot ask for more
# pads than a few seconds of plotting: pads cost pins times placements.
targets=(
  "plot_job            plot_job      board    2048"
  "plot_job_small_heap plot_job      board    2048"
  "board_text_mode     plot_job      board    2048"
  "console_keys        console_keys  keys_pc  512"
  "link_replies        link_replies  -        512"
  "pdif_lists          pdif_lists    lists    4096"
  "sim_frames          sim_frames    frames   4096"
  "host_options        host_options  options  1024"
  "host_keys           host_keys     keys     1024"
  "journal_reader      journal_reader -       4096"
  "settings_file       settings_file settings 4096"
  "web_requests        web_requests  web      4096"
)

build=build-fuzz
timeout_seconds=5
rss_limit_mb=1024
minimise_seconds=60

install_clang() {
  if command -v clang++ >/dev/null &&
     ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
    return
  fi
  echo "installing clang and libclang-rt-dev" >&2
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get install -y --no-install-recommends clang libclang-rt-dev ||
    { $sudo apt-get update && $sudo apt-get install -y --no-install-recommends clang libclang-rt-dev; }
}

# Prints the targets picked on the command line (all when none is named).
picked_targets() {
  local line name
  for line in "${targets[@]}"; do
    read -r name _ <<<"$line"
    if [ $# -eq 0 ] || [[ " $* " == *" $name "* ]]; then echo "$line"; fi
  done
}

# Copies what libFuzzer left in the artifact folder into the regression
# corpus, minimising crashes and leaks first.
keep_failures() {
  local name=$1 artifacts=$2 file base
  mkdir -p "fuzz/regression/$name"
  for file in "$artifacts"/*; do
    [ -f "$file" ] || continue
    base=$(basename "$file")
    already_kept "$file" "fuzz/regression/$name" && continue
    case "$base" in
      crash-*|leak-*)
        "$build/fuzz/fuzz_$name" -minimize_crash=1 -max_total_time="$minimise_seconds" \
          -timeout="$timeout_seconds" -rss_limit_mb="$rss_limit_mb" \
          -exact_artifact_path="$artifacts/min-$base" "$file" >"$artifacts/min-$base.log" 2>&1 || true
        if [ -s "$artifacts/min-$base" ]; then cp "$artifacts/min-$base" "fuzz/regression/$name/$base"
        else cp "$file" "fuzz/regression/$name/$base"; fi ;;
      timeout-*|oom-*|slow-unit-*)
        cp "$file" "fuzz/regression/$name/$base" ;;
      *) continue ;;
    esac
    echo "  kept fuzz/regression/$name/$base" >&2
  done
}

# True when the folder already holds an input with these bytes: one whose
# fault is not fixed yet fails again as the run starts.
already_kept() {
  local file=$1 folder=$2 other
  for other in "$folder"/*; do
    if [ -f "$other" ] && cmp -s "$file" "$other"; then
      echo "  $(basename "$file") is $(basename "$other"), already kept" >&2
      return 0
    fi
  done
  return 1
}

run_target() {
  local name=$1 seeds=$2 dict=$3 max_len=$4
  local corpus="$build/corpus/$name" artifacts="$build/artifacts/$name"
  local regression="fuzz/regression/$name" log="$build/logs/$name.log"
  mkdir -p "$corpus" "$artifacts" "$build/logs" "$regression"
  rm -f "$artifacts"/*
  echo "== $name: ${seconds}s" >&2
  # New inputs go into the first folder; the seeds and the regression
  # inputs are read only.
  local dict_option=()
  [ "$dict" != "-" ] && dict_option=(-dict="fuzz/dict/$dict.dict")
  if "$build/fuzz/fuzz_$name" "$corpus" "fuzz/corpus/$seeds" "$regression" \
      "${dict_option[@]}" -max_len="$max_len" -max_total_time="$seconds" \
      -timeout="$timeout_seconds" -rss_limit_mb="$rss_limit_mb" \
      -artifact_prefix="$artifacts/" -print_final_stats=1 >"$log" 2>&1; then
    grep -E "^stat::(number_of_executed_units|peak_rss_mb)|^Done" "$log" | sed 's/^/  /' >&2 || true
    echo "  corpus: $(find "$corpus" -type f | wc -l) inputs" >&2
    return 0
  fi
  echo "  FAILED, see $log" >&2
  grep -E "ERROR:|SUMMARY:|fuzz check failed|ALARM|out-of-memory" "$log" | head -5 | sed 's/^/  /' >&2 || true
  keep_failures "$name" "$artifacts"
  return 1
}

install_clang
jobs=$(nproc)
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPLOTTER_SANITIZE=ON -DPLOTTER_FUZZ=ON -DPLOTTER_WERROR=ON -DPLOTTER_TESTS=OFF >/dev/null

mapfile -t chosen < <(picked_targets "$@")
if [ ${#chosen[@]} -eq 0 ]; then
  echo "no such target: $*" >&2
  exit 2
fi
names=()
for line in "${chosen[@]}"; do read -r name _ <<<"$line"; names+=("fuzz_$name"); done
mkdir -p "$build/logs"
cmake --build "$build" -j"$jobs" --target "${names[@]}" >"$build/logs/build.log" 2>&1 ||
  { tail -40 "$build/logs/build.log" >&2; echo "build failed, see $build/logs/build.log" >&2; exit 1; }

# Each target runs in the background with its report kept in a file of its
# own, told whole once it is done, so that the reports do not interleave.
declare -A running=()
failed=()
# Waits for the next target to end (bash 5.1's wait -n -p names it).
collect_next() {
  local pid status=0
  wait -n -p pid "${!running[@]}" || status=$?
  local name=${running[$pid]}
  [ "$status" -eq 0 ] || failed+=("$name")
  cat "$build/logs/$name.report" >&2
  unset "running[$pid]"
}
for line in "${chosen[@]}"; do
  read -r name seeds dict max_len <<<"$line"
  while [ ${#running[@]} -ge "$jobs" ]; do collect_next; done
  run_target "$name" "$seeds" "$dict" "$max_len" 2>"$build/logs/$name.report" &
  running[$!]=$name
done
while [ ${#running[@]} -gt 0 ]; do collect_next; done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing passed: ${#chosen[@]} targets, ${seconds}s each, up to $jobs at once" >&2
