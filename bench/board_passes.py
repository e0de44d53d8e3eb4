#!/usr/bin/env python3
"""Throughput of the plot job against the size of the board: whole runs of
`plotter --simulate --fast --headless` that plot a generated board and exit,
less a run that plots a board of one component (start-up, the job's files,
the drawing, exit: what does not grow with the board), the least of
several runs each: other programs on a shared machine only ever add time. The time per frame must stay flat across the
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
RUNS = {1: 25, 100: 25, 1000: 9, 10000: 5}
FLAT_WITHIN = 1.25
PLOT_AND_EXIT = ",".join(["down"] * 10 + ["enter", "down", "enter"])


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
    least = {}
    for size in (1,) + SIZES:
        board = os.path.join(boards, f"board_{size}.pdf")
        runs = [timed_run(plotter, board, PLOT_AND_EXIT, work) for _ in range(RUNS[size])]
        least[size] = (min(r[0] for r in runs), min(r[1] for r in runs), runs[0][2])
    base_wall, base_cpu, base_frames = least[1]
    print("### Board passes: plot job under --simulate --fast --headless")
    per_frame = {}
    for size in SIZES:
        wall, cpu, frames = least[size]
        # What the board adds over the one-component board.
        wall, cpu, added = wall - base_wall, cpu - base_cpu, frames - base_frames
        input_bytes = os.path.getsize(os.path.join(boards, f"board_{size}.pdf"))
        per_frame[size] = cpu / added
        figure(f"{size} components", f"{frames} frames, {added / wall:,.0f} frames/s, "
               f"{input_bytes / wall / 1e6:.2f} MB/s of board file ({input_bytes:,} bytes), "
               f"{cpu / added * 1e6:.2f} us CPU per frame")
    spread = max(per_frame.values()) / min(per_frame.values())
    figure("CPU time per frame, largest / smallest of the three sizes", f"{spread:.2f}",
           f"at most {FLAT_WITHIN}", spread <= FLAT_WITHIN)
    note(f"each figure is the least of {RUNS[SIZES[0]]}, {RUNS[SIZES[1]]} and {RUNS[SIZES[2]]} runs, less the "
         f"least of {RUNS[1]} runs on a board of one component ({base_frames} frames, {base_wall * 1e3:.1f} ms wall, "
         f"{base_cpu * 1e3:.1f} ms CPU); CPU time is compared, since wall time on a shared machine also holds "
         "other programs' turns")


if __name__ == "__main__":
    main()
