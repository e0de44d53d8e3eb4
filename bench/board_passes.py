#!/usr/bin/env python3
"""Throughput of the plot job against the size of the board: whole runs of
`plotter --simulate --fast --headless` that plot a generated board and exit,
less a run that only exits (start-up, the drawing of an empty plot, exit),
the least of several runs each: other programs on a shared machine only
ever add time. The time per frame must stay flat across the
sizes (within 25%): the job's cost grows linearly with the board.

    board_passes.py BUILD_DIR BOARDS_DIR WORK_DIR
"""

import os
import re
import subprocess
import sys
import time

from report import figure, note

SIZES = (100, 1000, 10000)
RUNS = {100: 9, 1000: 5, 10000: 3}
FLAT_WITHIN = 1.25
PLOT_AND_EXIT = ",".join(["down"] * 10 + ["enter", "down", "enter"])
EXIT_ONLY = ",".join(["down"] * 11 + ["enter"])


def timed_run(plotter, board, keys, work):
    """Wall and CPU seconds of one run and its frames."""
    started = time.perf_counter()
    proc = subprocess.Popen([plotter, "--simulate", "--fast", "--headless", "--board", board, "--keys", keys,
                             "--svg", os.path.join(work, "passes.svg")],
                            cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    stderr = proc.stderr.read()
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - started
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit(f"board_passes: the run on {board} ended with {proc.returncode}: {stderr.strip()}")
    found = re.search(r"simulated run: (\d+) frames \((\d+) bad\), (\d+) time-outs", stderr)
    if not found:
        sys.exit(f"board_passes: no statistics line from the run on {board}")
    frames, bad, timeouts = map(int, found.groups())
    if bad or timeouts:
        figure("FAULT", f"{os.path.basename(board)}: {bad} bad frames, {timeouts} time-outs")
    return wall, usage.ru_utime + usage.ru_stime, frames


def main():
    build, boards, work = (os.path.abspath(a) for a in sys.argv[1:4])
    plotter = os.path.join(build, "src/host/plotter")
    any_board = os.path.join(boards, f"board_{SIZES[0]}.pdf")
    base = [timed_run(plotter, any_board, EXIT_ONLY, work) for _ in range(9)]
    base_wall, base_cpu = min(r[0] for r in base), min(r[1] for r in base)
    print("### Board passes: plot job under --simulate --fast --headless")
    per_frame = {}
    for size in SIZES:
        board = os.path.join(boards, f"board_{size}.pdf")
        runs = [timed_run(plotter, board, PLOT_AND_EXIT, work) for _ in range(RUNS[size])]
        wall = min(r[0] for r in runs) - base_wall
        cpu = min(r[1] for r in runs) - base_cpu
        frames = runs[0][2]
        input_bytes = os.path.getsize(board)
        per_frame[size] = cpu / frames
        figure(f"{size} components", f"{frames} frames, {frames / wall:,.0f} frames/s, "
               f"{input_bytes / wall / 1e6:.2f} MB/s of board file ({input_bytes:,} bytes), "
               f"{cpu / frames * 1e6:.2f} us CPU per frame")
    spread = max(per_frame.values()) / min(per_frame.values())
    figure("CPU time per frame, largest / smallest of the three sizes", f"{spread:.2f}",
           f"at most {FLAT_WITHIN}", spread <= FLAT_WITHIN)
    note(f"each figure is the least of {RUNS[SIZES[0]]}, {RUNS[SIZES[1]]} and {RUNS[SIZES[2]]} runs, less "
         f"the least of 9 runs that only start and exit ({base_wall * 1e3:.1f} ms wall, {base_cpu * 1e3:.1f} ms CPU); "
         "CPU time is compared, since wall time on a shared machine also holds other programs' turns")


if __name__ == "__main__":
    main()
