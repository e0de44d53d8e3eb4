#!/usr/bin/env python3
"""The job journal's costs and the resume's speed.

Bringing a job forward: a headless run resumes the journal of a job of
10,000 components cut short at its last frame (the journal of a whole
`--simulate --fast` run, its finished mark taken off), on virtual time and a
line that answers at once; its CPU time against the CPU time of plotting the
same board under --simulate --fast, which must be no less (the goal: at the
speed of --simulate --fast or better).

The journal's cost: the CPU time a --simulate --fast run spends beyond the
same run without a journal, per frame, against the least time a frame takes
on the 9600 baud line (15 bytes of 10 bits): the share of a real job's time
the journal takes (goal under 0.1 %); and its size per frame. A simulated
plotter's frames wait for no data sync; bench/journal_syncs.py measures the
journal on a serial line, where each frame's record is synced.

    resume.py BUILD_DIR BOARDS_DIR WORK_DIR
"""

import os
import re
import subprocess
import sys

from report import figure, note

RUNS = 5
PLOT_AND_EXIT = ",".join(["down"] * 10 + ["enter", "down", "enter"])
FRAME_ON_THE_LINE_S = 15 * 10 / 9600
# The finished mark, the last record: its tag, its value and its CRC-32.
FINISHED_MARK_BYTES = 9


def cpu_run(args, work):
    """CPU seconds of one run, and its stderr."""
    proc = subprocess.Popen(args, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    stderr = proc.stderr.read()
    _, status, usage = os.wait4(proc.pid, 0)
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"resume: {' '.join(args)} ended with {code}: {stderr.strip()}")
    return usage.ru_utime + usage.ru_stime, stderr


def frames_of(stderr):
    found = re.search(r"simulated run: (\d+) frames", stderr)
    if not found:
        sys.exit("resume: no statistics line")
    return int(found.group(1))


def main():
    build, boards, work = (os.path.abspath(a) for a in sys.argv[1:4])
    plotter = os.path.join(build, "src/host/plotter")
    board = os.path.join(boards, "board_10000.pdf")
    journal = os.path.join(work, "resume.journal")
    svg = os.path.join(work, "resume.svg")
    base = [plotter, "--simulate", "--fast", "--headless", "--board", board, "--svg", svg]

    plain, journalled = [], []
    for _ in range(RUNS):
        cpu, err = cpu_run(base + ["--no-journal", "--keys", PLOT_AND_EXIT], work)
        plain.append(cpu)
        frames = frames_of(err)
        cpu, _ = cpu_run(base + ["--journal", journal, "--keys", PLOT_AND_EXIT], work)
        journalled.append(cpu)
    size = os.path.getsize(journal)

    # The journal of the job cut short after its last frame.
    with open(journal, "r+b") as f:
        f.truncate(size - FINISHED_MARK_BYTES)
    whole = open(journal, "rb").read()
    resumed = []
    for _ in range(RUNS):
        with open(journal, "wb") as f:
            f.write(whole)
        cpu, err = cpu_run(base + ["--journal", journal, "--resume", "--keys", "down,enter"], work)
        if "resuming the job on board_10000.pdf" not in err:
            sys.exit(f"resume: the run did not resume: {err.strip()}")
        resumed.append(cpu)

    print("### The job journal and resume (board_10000.pdf, headless)")
    ratio = min(resumed) / min(plain)
    figure("bringing the job forward to its last frame, CPU / plotting it under --simulate --fast",
           f"{ratio:.2f}", "at most 1.0", ratio <= 1.0)
    note(f"{frames} frames; {min(resumed):.2f} s against {min(plain):.2f} s, the least of {RUNS} runs each")
    extra = max(0.0, min(journalled) - min(plain)) / frames
    share = extra / FRAME_ON_THE_LINE_S * 100
    figure("the journal's CPU per frame / a frame's least time on the 9600 baud line", f"{share:.4f} %",
           "under 0.1 %", share < 0.1)
    note(f"{extra * 1e6:.2f} us a frame ({min(journalled):.2f} s with it, {min(plain):.2f} s without, "
         f"least of {RUNS} runs); a frame takes at least {FRAME_ON_THE_LINE_S * 1e3:.1f} ms on the line")
    per_frame = size / frames
    # Four records of 9 bytes a frame (may go, goes, left whole, answered),
    # each with its CRC-32.
    figure("journal size per frame", f"{per_frame:.2f} bytes", "at most 40", per_frame <= 40)
    note(f"{size:,} bytes for {frames:,} frames, the head included")


if __name__ == "__main__":
    main()
