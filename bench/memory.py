#!/usr/bin/env python3
"""Memory and CPU of the simulated drawing and of the dry run.

- The drawing under --simulate: peak resident memory of a headless
  `--simulate --fast` run of a generated board, per frame of the job.
- Many jobs in one run: the peak memory and the SVG after 200 "test" jobs
  of the sample board, against one job, in one run of the program each.
- The dry run (the forked estimate of the status line): the plotter runs a
  board on a pseudo-terminal (80x26) against the simulated plotter on the
  real clock until the status line shows the time left (the dry run has
  reported and been reaped), then is stopped. The plotter's children's CPU
  (/proc/PID/stat) is then the dry run's; its peak memory (VmHWM, sampled
  while it runs) is set against the plotter's own then.

    memory.py BUILD_DIR WORK_DIR BOARD...
    memory.py --dry-run-once BUILD_DIR WORK_DIR BOARD   (one measured run)
"""

import json
import os
import re
import signal
import subprocess
import sys
import time

from pty_session import PtySession
from report import figure, median, note

PLOT_KEYS = ["down"] * 10 + ["enter"]
EXIT_KEYS = ["down", "enter"]
MANY_JOBS = 200
DRY_RUN_RUNS = 3
BYTES_PER_FRAME_GOAL = 16
DRY_RUN_MEMORY_GOAL = 2.0


def headless_run(plotter, board, keys, work):
    """Peak memory (bytes), CPU seconds, frames and SVG size of one run.
    GNU time measures it: a process started from Python keeps Python's own
    size as the least of its peak (ru_maxrss survives exec)."""
    svg = os.path.join(work, "memory.svg")
    usage = os.path.join(work, "usage.txt")
    proc = subprocess.run(["/usr/bin/time", "-o", usage, "-f", "%M %U %S", plotter, "--simulate", "--fast",
                           "--headless", "--board", board, "--keys", ",".join(keys), "--svg", svg], cwd=work,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if proc.returncode != 0:
        sys.exit(f"memory: the run on {board} ended with {proc.returncode}: {proc.stderr.strip()}")
    frames = int(re.search(r"simulated run: (\d+) frames", proc.stderr).group(1))
    with open(usage) as u:
        peak_kb, user, system = u.read().split()[-3:]
    return int(peak_kb) * 1024, float(user) + float(system), frames, os.path.getsize(svg)


def components_of(board):
    return int(re.search(r"board_(\d+)", os.path.basename(board)).group(1))


def drawing_figures(plotter, boards, work):
    print("### The drawing under --simulate (peak memory of a headless --fast run, per frame)")
    for board in boards:
        peak, cpu, frames, svg = headless_run(plotter, board, PLOT_KEYS + EXIT_KEYS, work)
        per_frame = peak / frames
        figure(f"{components_of(board):,} components", f"{per_frame:.1f} bytes a frame "
               f"({peak / 2**20:.1f} MB for {frames:,} frames; SVG {svg / 2**20:.1f} MB; {cpu:.2f} s CPU)",
               f"at most {BYTES_PER_FRAME_GOAL} at 100,000 components" if components_of(board) >= 100_000 else None,
               per_frame <= BYTES_PER_FRAME_GOAL)


def many_jobs_figures(plotter, board, work):
    one = headless_run(plotter, board, PLOT_KEYS + EXIT_KEYS, work)
    many = headless_run(plotter, board, PLOT_KEYS + ["enter"] * (MANY_JOBS - 1) + EXIT_KEYS, work)
    print(f"### {MANY_JOBS} \"test\" jobs of {os.path.basename(board)} in one run (headless, --simulate --fast)")
    ratio = many[0] / one[0]
    figure(f"peak memory after {MANY_JOBS} jobs / after one", f"{ratio:.2f} ({many[0] / 2**20:.1f} MB against "
           f"{one[0] / 2**20:.1f} MB)", "at most 1.25", ratio <= 1.25)
    note(f"SVG after {MANY_JOBS} jobs {many[3]:,} bytes, after one {one[3]:,} bytes (the drawing keeps the "
         f"latest jobs); {many[2]:,} frames against {one[2]:,}")


def children_of(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as children:
            return [int(c) for c in children.read().split()]
    except OSError:
        return []


def high_water(pid):
    """Peak resident memory of a live process (bytes); 0 once it is gone."""
    try:
        with open(f"/proc/{pid}/status") as status:
            return int(re.search(r"VmHWM:\s+(\d+) kB", status.read()).group(1)) * 1024
    except (OSError, AttributeError):
        return 0


def dry_run_once(build, work, board):
    """Runs the plotter until its dry run has reported; prints JSON."""
    plotter = os.path.join(build, "src/host/plotter")
    env = dict(os.environ, TERM="xterm-256color")
    session = PtySession([plotter, "--simulate", "--board", board, "--keys", ",".join(PLOT_KEYS),
                          "--svg", os.path.join(work, "dry.svg")], rows=26, cols=80, env=env, cwd=work)
    seen = b""
    deadline = time.monotonic() + 120
    dry_peak = 0
    while time.monotonic() < deadline and session.poll_exit() is None:
        seen = (seen + session.read_until_quiet(quiet_s=0.02, limit_s=0.05))[-4096:]
        if b" left" in seen:
            break
        dry_peak = max([dry_peak] + [high_water(child) for child in children_of(session.pid)])
    reported = b" left" in seen
    # The plotter has reaped its dry run once the time left shows: its
    # children's CPU is the dry run's, and its own peak is its high water.
    with open(f"/proc/{session.pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    dry_cpu = (int(fields[13]) + int(fields[14])) / os.sysconf("SC_CLK_TCK")
    own_peak = high_water(session.pid)
    session.close()
    print(json.dumps({"reported": reported, "dry_cpu": dry_cpu, "dry_peak": dry_peak, "own_peak": own_peak}))


def dry_run_figures(build, boards, work):
    plotter = os.path.join(build, "src/host/plotter")
    print("### The dry run against the program's own (status line on a terminal, --simulate on the real clock)")
    for board in boards:
        runs = []
        for _ in range(DRY_RUN_RUNS):
            out = subprocess.run([sys.executable, "-B", os.path.abspath(__file__), "--dry-run-once", build, work,
                                  board], check=True, capture_output=True, text=True).stdout
            runs.append(json.loads(out))
        if not all(r["reported"] for r in runs):
            figure("FAULT", f"{os.path.basename(board)}: the dry run did not report")
            continue
        fast_cpu = min(headless_run(plotter, board, PLOT_KEYS + EXIT_KEYS, work)[1] for _ in range(DRY_RUN_RUNS))
        memory = sorted(r["dry_peak"] / r["own_peak"] for r in runs)
        cpu = sorted(r["dry_cpu"] / fast_cpu for r in runs)
        size = components_of(board)
        goal = size >= 10_000
        figure(f"{size:,} components: peak memory of the dry run / the program's own",
               f"{memory[len(memory) // 2]:.2f} (least {memory[0]:.2f}, most {memory[-1]:.2f}; "
               f"the program {median([r['own_peak'] for r in runs]) / 2**20:.1f} MB)",
               f"at most {DRY_RUN_MEMORY_GOAL}" if goal else None, memory[-1] <= DRY_RUN_MEMORY_GOAL)
        figure(f"{size:,} components: dry run's CPU / a --simulate --fast run's",
               f"{cpu[len(cpu) // 2]:.2f} (least {cpu[0]:.2f}, most {cpu[-1]:.2f}; --fast run {fast_cpu:.2f} s)",
               "at most 1.0" if goal else None, cpu[-1] <= 1.0)
    note(f"{DRY_RUN_RUNS} runs each, median (least, most); the dry run's peak is sampled every 50 ms from "
         "/proc while it runs, the program's own read when the time left shows")


def main():
    if sys.argv[1] == "--dry-run-once":
        dry_run_once(*(os.path.abspath(a) for a in sys.argv[2:5]))
        return
    build, work = (os.path.abspath(a) for a in sys.argv[1:3])
    boards = [os.path.abspath(b) for b in sys.argv[3:]]
    plotter = os.path.join(build, "src/host/plotter")
    drawing_figures(plotter, [b for b in boards if components_of(b) >= 10_000], work)
    many_jobs_figures(plotter, os.path.join(os.path.dirname(boards[0]), "board_100.pdf"), work)
    dry_run_figures(build, boards, work)


if __name__ == "__main__":
    main()
