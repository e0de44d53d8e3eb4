#!/usr/bin/env python3
"""System calls and wake-ups a frame while the plotter serves a 9600 baud
line on a pseudo-terminal: the plot job of a board against plotter-sim
--baud-pace, run as bench/wire_job.py runs it (80x26, the status row
showing), its job journal kept as on any run. Each step rate is run
twice: under `strace -f -c`, which counts every system call of the plotter
and of its dry run, and without it, where the plotter's voluntary context
switches (from wait4, its reaped dry run's included) are its wake-ups. Both are set against the frames on the wire
(plotter-sim's record, from the start frame to the exit frame), so the
start-up and the menu keys are spread over them too.

    line_syscalls.py BUILD_DIR BOARD WORK_DIR [STEP_RATE...]
"""

import os
import shutil
import signal
import sys
import time

from frames_record import read_sim_frames
from pty_session import PtySession
from report import figure, note
from wire_job import PLOT_JOB_KEYS, start_sim

GOAL_PER_FRAME = 20
SHOWN_CALLS = 6  # the commonest calls, named in the note


def run_on_line(build, board, work, step_rate, wrapper):
    """Runs the job with `wrapper` in front of the plotter; the session and
    the frames plotter-sim received."""
    sim, device, record = start_sim(os.path.join(build, "src/sim/plotter-sim"), work, step_rate)
    env = dict(os.environ, TERM="xterm-256color")
    # The job's journal (which a real line keeps too) in the work folder,
    # new for each run, so that none is offered a job to resume.
    journal = os.path.join(work, "job.journal")
    if os.path.exists(journal):
        os.remove(journal)
    argv = wrapper + [os.path.join(build, "src/host/plotter"), "--serial", device, "--board", board,
                      "--keys", PLOT_JOB_KEYS, "--journal", journal]
    try:
        session = PtySession(argv, rows=26, cols=80, env=env, cwd=work)
        code = session.drain_until_exit(limit_s=600)
        session.close()
        time.sleep(0.2)  # the exit frame on its way through the pseudo-terminal
    finally:
        sim.send_signal(signal.SIGTERM)
        sim.wait(10)
    if code != 0:
        sys.exit(f"line_syscalls: the plotter ended with {code} (expected 0 after the exit command)")
    return session, read_sim_frames(record)


def strace_counts(path):
    """{syscall: calls} from the summary table of strace -c."""
    counts = {}
    with open(path) as summary:
        for line in summary:
            words = line.split()
            if len(words) < 5 or not words[-1].isidentifier() or words[-1] == "total":
                continue
            try:
                # "% time, seconds, usecs/call, calls, [errors,] syscall"
                counts[words[-1]] = int(words[3])
            except ValueError:
                continue
    return counts


def report(board, step_rate, counts, frames, wakeups):
    total = sum(counts.values())
    rate = f"step rate {step_rate:g}/s" if step_rate > 0 else "step rate 0 (motions at once)"
    print(f"### System calls on a pseudo-terminal line: {board} against plotter-sim --baud-pace, {rate}")
    per_frame = total / frames
    figure("system calls a frame (strace -f -c, the plotter and its dry run)", f"{per_frame:.1f}",
           f"at most {GOAL_PER_FRAME}", per_frame <= GOAL_PER_FRAME)
    commonest = sorted(counts.items(), key=lambda item: -item[1])[:SHOWN_CALLS]
    note(f"{total} calls for {frames} frames; a frame: " +
         ", ".join(f"{name} {calls / frames:.1f}" for name, calls in commonest))
    figure("wake-ups a frame (voluntary context switches, without strace)", f"{wakeups / frames:.1f}")
    note(f"{wakeups} in the run")


def main():
    build, board, work = (os.path.abspath(a) for a in sys.argv[1:4])
    rates = [float(r) for r in sys.argv[4:]] or [0.0]
    if shutil.which("strace") is None:
        sys.exit("line_syscalls: strace is needed (Debian package strace)")
    for step_rate in rates:
        summary = os.path.join(work, "strace.txt")
        _, traced = run_on_line(build, board, work, step_rate, ["strace", "-f", "-c", "-o", summary])
        plain, frames = run_on_line(build, board, work, step_rate, [])
        if len(traced) != len(frames):
            figure("FAULT", f"{len(traced)} frames on the wire under strace, {len(frames)} without it")
        report(os.path.basename(board), step_rate, strace_counts(summary), len(frames), plain.rusage.ru_nvcsw)


if __name__ == "__main__":
    main()
