#!/usr/bin/env bash
# Installs what is missing, builds an optimised tree with the benchmarks
# (build-bench) and runs every benchmark: the plot job on a 9600 baud
# pseudo-terminal line against the least time the line allows (at two step
# rates), the pause the plotter gets after a free and the clock's pause
# overshoot, system calls and wake-ups a frame on that line, terminal
# output, board job throughput against board size, the plot orders' travel
# and time, the job journal's cost
# and the resume's speed, start-up, virtual time, the memory of the
# simulated drawing, of many jobs and of the dry run, CPU while waiting for
# a reply, and what the picture of the plot costs. Every figure is a ratio,
# a difference or a count measured within this one run. Prints the figures
# and writes them, with the machine and the date, to build-bench/RESULTS.md;
# exits non-zero when a goal misses or a fault is seen, naming them last.
# The runs keep their state (journals, the job history) and read their
# settings in a folder of the run's own, never the user's.
# Takes about fifteen minutes; --quick leaves out the 100,000-component
# board (about two minutes to generate, once) and takes about eleven.
set -euo pipefail
quick=false
[ "${1:-}" = "--quick" ] && quick=true
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-bench"
bench="$root/bench"
cd "$root"

scripts/install-deps.sh
# The generated boards and the measuring scripts are Python; the line's
# system calls are counted with strace.
for tool in python3 strace; do
  if ! command -v "$tool" >/dev/null; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get install -y --no-install-recommends "$tool" ||
      { $sudo apt-get update && $sudo apt-get install -y --no-install-recommends "$tool"; }
  fi
done

# The test suite is left out: the benchmarks need only its test machine.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLOTTER_BENCH=ON -DPLOTTER_TESTS=OFF \
  -DPLOTTER_SANITIZE=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target plotter plotter-sim board_job_bench pause_overshoot >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/state" "$work/config"
export XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"
results="$build/RESULTS.md"
python=(python3 -B)  # no __pycache__ in the source tree
boards="$build/bench/boards"
memory_boards=("$boards/board_1000.pdf" "$boards/board_10000.pdf")
if ! $quick; then
  # Too slow to make for every build: made once, again when its generator changes.
  big="$boards/board_100000.pdf"
  if [ ! -s "$big" ] || [ "$bench/make_board.py" -nt "$big" ]; then
    "${python[@]}" "$bench/make_board.py" 100000 "$big" >/dev/null
  fi
  memory_boards+=("$big")
fi
# A step rate near a real plotter's: the job's motions take their time.
realistic_step_rate=2000

run_all() {
  echo "# Benchmark results"
  echo
  echo "- machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'),"\
       "load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
  echo "- date: $(date -u '+%Y-%m-%d %H:%M UTC'); commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
  echo "- reproduce: \`scripts/bench.sh\` (RelWithDebInfo build in build-bench)"
  echo
  "${python[@]}" "$bench/wire_job.py" "$build" examples/demo.pdf "$work" 0 "$realistic_step_rate"
  "${python[@]}" "$bench/web_job.py" "$build" examples/demo.pdf "$work"
  "${python[@]}" "$bench/line_syscalls.py" "$build" examples/demo.pdf "$work" 0 "$realistic_step_rate"
  pause_overshoot_figure
  "${python[@]}" "$bench/terminal_bytes.py" "$build" "$work"
  "${python[@]}" "$bench/board_passes.py" "$build" "$build/bench/boards" "$work"
  "${python[@]}" "$bench/resume.py" "$build" "$build/bench/boards" "$work"
  "${python[@]}" "$bench/journal_syncs.py" "$build" examples/demo.pdf "$work"
  "${python[@]}" "$bench/plot_order.py" "$build" "$work" examples/demo.pdf examples/controller_board.pdf \
    "$boards/board_1000.pdf" "$boards/board_10000.pdf"
  "$build/bench/board_job_bench" --benchmark_repetitions=5 --benchmark_out="$work/board_job.json" \
    --benchmark_out_format=json >"$work/board_job.txt" 2>&1
  "${python[@]}" "$bench/gbench_summary.py" "$work/board_job.json"
  "${python[@]}" "$bench/startup_time.py" "$build" "$work"
  "${python[@]}" "$bench/fast_script.py" "$build" "$work"
  "${python[@]}" "$bench/memory.py" "$build" "$work" "${memory_boards[@]}"
  idle_cpu_figure
  idle_cpu_figure 160x50
  "${python[@]}" "$bench/picture_cost.py" "$build" "$work" "$boards/board_10000.pdf"
}

# bench/pause_overshoot's two lines, "clock|poll LEAST MEDIAN MOST" in us.
pause_overshoot_figure() {
  echo "### Pause overshoot: 500 ms pauses of the host clock (bench/pause_overshoot.cpp)"
  "$build/bench/pause_overshoot" | awk '
    $1 == "clock" { printf "- overshoot of the clock'"'"'s pause, median: %.3f ms (least %.3f, most %.3f) (goal under 0.1 ms: %s)\n", $3 / 1000, $2 / 1000, $4 / 1000, ($3 < 100 ? "holds" : "MISSES") }
    $1 == "poll" { printf "  - a poll() time-out of 500 ms in the same run, as the clock slept before: median %.3f ms (least %.3f, most %.3f)\n", $3 / 1000, $2 / 1000, $4 / 1000 }'
}

# bench/idle_cpu.sh's first line, "... = 0.10% (goal < 1%)", as a figure.
idle_cpu_figure() {
  local out size="${1:-80x26}"
  out="$(bench/idle_cpu.sh "$build" "$size")"
  echo "### CPU while waiting for a reply that never comes (bench/idle_cpu.sh, $size)"
  head -n1 <<<"$out" | awk '{
    sub(/ \(goal < 1%\)$/, "")
    percent = $NF; sub(/%$/, "", percent)
    printf "- %s (goal under 1%%: %s)\n", $0, (percent + 0 < 1 ? "holds" : "MISSES")
  }'
}

run_all | tee "$results"
echo
misses="$(grep -c 'MISSES' "$results" || true)"
faults="$(grep -c '^- FAULT' "$results" || true)"
echo "goals missed: $misses; faults seen: $faults; figures written to $results"
if [ "$misses" -gt 0 ] || [ "$faults" -gt 0 ]; then
  echo "what missed:"
  grep -E 'MISSES|^- FAULT' "$results" | sed 's/^ *-* */  /'
  exit 1
fi
