#!/usr/bin/env python3
"""The job journal on a serial line: data syncs a frame and its CPU.

Runs the plot job headless on a pseudo-terminal served by plotter-sim (no
pacing of its own, motions at once, so that the line's 9600 baud pace is
all the job waits for), once with its journal under strace counting the
fdatasync calls, and RUNS times each with and without the journal for the
CPU time (user + system, wait4). Each frame that may go must be on the disk
first: about one sync a frame. The journal's CPU per frame, against the
least time a frame takes on the line, is its share of a real job's time.

    journal_syncs.py BUILD_DIR BOARD WORK_DIR
"""

import os
import re
import signal
import subprocess
import sys

from frames_record import read_sim_frames
from report import figure, note

RUNS = 2
PLOT_JOB_KEYS = ",".join(["down"] * 10 + ["enter", "down", "enter"])
FRAME_ON_THE_LINE_S = 15 * 10 / 9600


def with_sim(build, work, run):
    frames = os.path.join(work, "syncs-frames.txt")
    sim = subprocess.Popen([os.path.join(build, "src/sim/plotter-sim"), "--frames", frames,
                            "--svg", os.path.join(work, "syncs.svg")],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    device = sim.stdout.readline().strip()
    try:
        result = run(device)
    finally:
        sim.send_signal(signal.SIGTERM)
        sim.wait(10)
    return result, read_sim_frames(frames)


def cpu_run(args, work):
    proc = subprocess.Popen(args, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    err = proc.stderr.read()
    _, status, usage = os.wait4(proc.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"journal_syncs: {' '.join(args)} failed: {err.strip()}")
    return usage.ru_utime + usage.ru_stime


def main():
    build, board, work = (os.path.abspath(a) for a in sys.argv[1:4])
    plotter = os.path.join(build, "src/host/plotter")
    journal = os.path.join(work, "syncs.journal")

    def args(device, keep):
        return [plotter, "--serial", device, "--headless", "--board", board, "--keys", PLOT_JOB_KEYS] + (
            ["--journal", journal] if keep else ["--no-journal"])

    counts = os.path.join(work, "syncs.strace")
    _, frames = with_sim(build, work, lambda d: cpu_run(
        ["strace", "-f", "-c", "-e", "trace=fdatasync", "-o", counts] + args(d, True), work))
    found = re.search(r"^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?fdatasync", open(counts).read(), re.M)
    syncs = int(found.group(1)) if found else 0
    job = len(frames) - 2  # less the start and the exit frame
    with_journal, without = [], []
    for _ in range(RUNS):
        with_journal.append(with_sim(build, work, lambda d: cpu_run(args(d, True), work))[0])
        without.append(with_sim(build, work, lambda d: cpu_run(args(d, False), work))[0])

    print(f"### The job journal on a serial line ({os.path.basename(board)}, headless, plotter-sim)")
    figure("data syncs a frame", f"{syncs / job:.2f}", "about 1", 0.9 <= syncs / job <= 1.2)
    note(f"{syncs} fdatasync calls for {job} job frames (strace -c, the run's start and end included)")
    extra = max(0.0, min(with_journal) - min(without)) / job
    share = extra / FRAME_ON_THE_LINE_S * 100
    figure("the journal's CPU per frame / a frame's least time on the 9600 baud line", f"{share:.3f} %",
           "under 1 %", share < 1)
    note(f"{extra * 1e6:.0f} us a frame ({min(with_journal):.3f} s with it, {min(without):.3f} s without, "
         f"least of {RUNS} runs, user + system)")


if __name__ == "__main__":
    main()
