#!/usr/bin/env bash
# How much CPU the plotter burns while it waits for a controller that never
# answers: runs it in tmux against plotter-sim --no-answer, presses a jog,
# and samples its user+system time over about 10 s of the 55 s reply wait.
# The goal is well under 1%. Not part of the test suite.
#
# Usage: bench/idle_cpu.sh [BUILD_DIR [COLSxROWS]]   (default: build 80x26;
# 160x50 leaves room for the picture of the plot, which the jog draws in)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
plotter="$build/src/host/plotter"
sim="$build/src/sim/plotter-sim"
seconds=10
size="${2:-80x26}"
cols="${size%x*}"
rows="${size#*x}"
for bin in "$plotter" "$sim"; do
  [[ -x "$bin" ]] || { echo "idle_cpu: $bin is missing; build it first" >&2; exit 1; }
done
command -v tmux >/dev/null || { echo "idle_cpu: tmux is needed" >&2; exit 1; }

work="$(mktemp -d)"
socket="idle-cpu-$$"
sim_pid=""
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  [[ -n "$sim_pid" ]] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$sim" --no-answer --svg "$work/sim.svg" >"$work/device" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 50); do [[ -s "$work/device" ]] && break; sleep 0.1; done
device="$(head -n1 "$work/device")"
[[ -n "$device" ]] || { echo "idle_cpu: plotter-sim gave no device" >&2; exit 1; }

# The journal in the work folder, not the operator's state folder.
tmux -L "$socket" -f /dev/null new-session -d -x "$cols" -y "$rows" \
  "$plotter --serial $device --journal $work/job.journal; sleep 60"
started=""
for _ in $(seq 100); do
  tmux -L "$socket" capture-pane -p | grep -q "frames 1" && { started=1; break; }
  sleep 0.1
done
[[ -n "$started" ]] || { echo "idle_cpu: the plotter did not send its start frame" >&2; exit 1; }
pane_pid="$(tmux -L "$socket" display-message -p '#{pane_pid}')"
pid="$(pgrep -P "$pane_pid" -x plotter || true)"
# Measuring the pane's shell instead would report an idle 0% whatever the
# plotter does.
[[ -n "$pid" ]] || { echo "idle_cpu: cannot find the plotter's process" >&2; exit 1; }

tmux -L "$socket" send-keys Down Down Enter   # rails forward: waits 55 s for the answer
sleep 1

# Fields 14 and 15 of /proc/PID/stat: user and system time in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz="$(getconf CLK_TCK)"
start_ticks="$(cpu_ticks)"
start_ns="$(date +%s%N)"
sleep "$seconds"
end_ticks="$(cpu_ticks)"
end_ns="$(date +%s%N)"

awk -v t="$((end_ticks - start_ticks))" -v hz="$hz" -v ns="$((end_ns - start_ns))" 'BEGIN {
  cpu = t / hz; wall = ns / 1e9
  printf "plotter waiting for a reply: %.3f s CPU in %.1f s = %.2f%% (goal < 1%%)\n", cpu, wall, 100 * cpu / wall
}'
tmux -L "$socket" capture-pane -p | tail -n1
