#!/usr/bin/env python3
"""The plot orders compared: for each board, whole runs of `plotter
--simulate --fast --headless` in the board file's order, the nearest-first
order and the short order, at 400 and 2000 steps a second. Figures: the
pen-up travel and the job's simulated time in each order, the drawn steps
(which must be the same in every order), the travel of the short order
against the nearest-first one's (goal at most 0.9) and the simulated time
at 400 steps a second against the file order's (goal at most 0.65 on the
controller board), and the CPU time the ordering takes: a short run's less
a file-order run's at step rate 0, the least of three each.

    plot_order.py BUILD_DIR WORK_DIR BOARD...
"""

import os
import re
import subprocess
import sys

from report import figure, note

PLOT_AND_EXIT = ",".join(["down"] * 10 + ["enter", "down", "enter"])
ORDERS = ("file", "nearest", "short")
RATES = (400, 2000)
MOST_OF_NEAREST = 0.9
MOST_OF_FILE_TIME = 0.65
TIMED_RUNS = 3


def run(plotter, board, order, rate, work):
    """Drawn and travel steps, simulated seconds and CPU seconds of a run."""
    proc = subprocess.Popen([plotter, "--simulate", "--fast", "--headless", "--board", board, "--keys", PLOT_AND_EXIT,
                             "--order", order, "--step-rate", str(rate), "--svg", os.path.join(work, "order.svg")],
                            cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    stderr = proc.stderr.read()
    _, status, usage = os.wait4(proc.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"plot_order: the run on {board} in order {order} failed: {stderr.strip()}")
    found = re.search(r"(\d+) bad\), (\d+) time-outs, drawn (\d+) steps, travel (\d+) steps, ([\d.]+) s", stderr)
    if not found:
        sys.exit(f"plot_order: no statistics line from the run on {board}")
    bad, timeouts, drawn, travel = map(int, found.groups()[:4])
    if bad:
        figure("FAULT", f"{os.path.basename(board)}: {bad} bad frames")
    # A motion longer than the program's 55 s reply wait times out: the
    # program goes on, as it does on a slow plotter (the largest board's).
    if timeouts:
        note(f"{os.path.basename(board)}, order {order}, {rate} steps/s: {timeouts} reply time-outs")
    return drawn, travel, float(found.group(5)), usage.ru_utime + usage.ru_stime


def main():
    build, work = (os.path.abspath(a) for a in sys.argv[1:3])
    plotter = os.path.join(build, "src/host/plotter")
    print("### Plot order: --order file, nearest and short (simulated plotter, --fast)")
    for board in sys.argv[3:]:
        name = os.path.basename(board)
        runs = {(o, r): run(plotter, board, o, r, work) for o in ORDERS for r in RATES}
        drawn = {runs[(o, 400)][0] for o in ORDERS}
        if len(drawn) != 1:
            figure("FAULT", f"{name}: the orders draw different lengths: {sorted(drawn)}")
        travel = {o: runs[(o, 400)][1] for o in ORDERS}
        ratio = travel["short"] / travel["nearest"]
        figure(f"{name}: travel short / nearest first", f"{ratio:.3f}", f"at most {MOST_OF_NEAREST}",
               ratio <= MOST_OF_NEAREST)
        note(f"travel steps: file {travel['file']:,}, nearest {travel['nearest']:,}, short {travel['short']:,} "
             f"(short / file {travel['short'] / travel['file']:.3f}); drawn {runs[('file', 400)][0]:,} in each")
        for rate in RATES:
            times = {o: runs[(o, rate)][2] for o in ORDERS}
            note(f"simulated job at {rate} steps/s: file {times['file']:.1f} s, nearest {times['nearest']:.1f} s, "
                 f"short {times['short']:.1f} s (short / file {times['short'] / times['file']:.3f})")
        if name == "controller_board.pdf":
            share = runs[("short", 400)][2] / runs[("file", 400)][2]
            figure(f"{name}: simulated time at 400 steps/s, short / file", f"{share:.3f}",
                   f"at most {MOST_OF_FILE_TIME}", share <= MOST_OF_FILE_TIME)
        cpu = {o: min(run(plotter, board, o, 0, work)[3] for _ in range(TIMED_RUNS)) for o in ("file", "short")}
        note(f"ordering's CPU time (a short run's less a file-order run's, least of {TIMED_RUNS}): "
             f"{max(0.0, cpu['short'] - cpu['file']):.2f} s; the file-order run takes {cpu['file']:.2f} s")


if __name__ == "__main__":
    main()
