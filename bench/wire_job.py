#!/usr/bin/env python3
"""Wire efficiency and CPU of a plot job on a 9600 baud line.

Runs the plotter on a pseudo-terminal of our own (80x26, as an operator's
terminal with the status row) against plotter-sim --baud-pace, types the
menu keys of the plot job and of the exit, and reads plotter-sim's frames
record. The job's span runs from the first frame of the job to the exit
frame (the same point of each frame: its last byte, as the record stamps
it, in microseconds), so it holds the job, its last 500 ms pause and the
menu's handling of two keys. It is set against the least time the line
and the plotter allow (see least_gap_s), and the line's quiet time after
each carriage_free is the pause the plotter gets. The frames must match those of the same job run
on the simulated plotter inside the program (--simulate --fast). Runs once
for each step rate given (default 0).

    wire_job.py BUILD_DIR BOARD WORK_DIR [STEP_RATE...]
"""

import os
import signal
import subprocess
import sys
import time

from frames_record import read_sim_frames, read_trace_frames
from pty_session import PtySession
from report import figure, median, note, percentile

SIM_BYTE_S = 1042e-6        # the byte time plotter-sim paces with
FREE_PAUSE_S = 0.5
PLOT_JOB_KEYS = ",".join(["down"] * 10 + ["enter", "down", "enter"])


def start_sim(sim, work, step_rate):
    frames = os.path.join(work, "frames.txt")
    proc = subprocess.Popen([sim, "--baud-pace", "--step-rate", str(step_rate), "--frames", frames,
                             "--svg", os.path.join(work, "sim.svg")],
                            stdout=subprocess.PIPE, stderr=open(os.path.join(work, "sim.err"), "w"), text=True)
    device = proc.stdout.readline().strip()
    if not device:
        sys.exit("wire_job: plotter-sim gave no device")
    return proc, device, frames


def reference_frames(plotter, board, work):
    trace = os.path.join(work, "reference.trace")
    subprocess.run([plotter, "--simulate", "--fast", "--headless", "--board", board, "--keys", PLOT_JOB_KEYS,
                    "--trace", trace, "--svg", os.path.join(work, "reference.svg")],
                   check=True, cwd=work, stderr=subprocess.DEVNULL)
    return read_trace_frames(trace)


def run_job(plotter, device, board, work):
    env = dict(os.environ, TERM="xterm-256color")
    # The job's journal in the work folder, not the operator's state folder,
    # new for each run, so that none is offered a job to resume.
    journal = os.path.join(work, "job.journal")
    if os.path.exists(journal):
        os.remove(journal)
    session = PtySession([plotter, "--serial", device, "--board", board, "--keys", PLOT_JOB_KEYS,
                          "--journal", journal],
                         rows=26, cols=80, env=env, cwd=work)
    code = session.drain_until_exit(limit_s=600)
    session.close()
    if code != 0:
        sys.exit(f"wire_job: the plotter ended with {code} (expected 0 after the exit command)")
    return session


def job_frames(frames):
    if len(frames) < 3 or not frames[0].is_start() or not frames[-1].is_stop():
        sys.exit("wire_job: the record does not run from the start frame to the exit frame")
    return frames[1:-1], frames[-1]


def count_of(frame):
    """The motion's step count: low byte at 3, high byte at 5."""
    return int.from_bytes(bytes([frame.data[3], frame.data[5]]), "little", signed=True)


def least_gap_s(frame, step_rate):
    """The least time from the last byte of `frame` to the last byte of the
    next frame that the line and the plotter allow. After a motion frame:
    the motion, its answer back, and the next frame's 15 bytes. After a
    free frame: the 500 ms pause, which may start once the frame's last
    byte is in the UART's holding register (a byte time before it is
    received), and the next frame's 15 bytes. Otherwise the next frame."""
    if frame.is_motion():
        motion_s = abs(count_of(frame)) / step_rate if step_rate > 0 else 0
        return motion_s + 16 * SIM_BYTE_S
    if frame.is_free():
        return FREE_PAUSE_S + 14 * SIM_BYTE_S
    return 15 * SIM_BYTE_S


def gaps(job, exit_frame):
    following = job[1:] + [exit_frame]
    return [(frame, after.time_s - frame.time_s) for frame, after in zip(job, following)]


def run_at(build, board, work, expected, step_rate):
    plotter = os.path.join(build, "src/host/plotter")
    sim, device, record = start_sim(os.path.join(build, "src/sim/plotter-sim"), work, step_rate)
    try:
        session = run_job(plotter, device, board, work)
        time.sleep(0.2)
    finally:
        sim.send_signal(signal.SIGTERM)
        sim.wait(10)
    frames = read_sim_frames(record)
    if [f.data for f in frames] != expected:
        figure("FAULT", f"the {len(frames)} frames on the wire differ from the {len(expected)} of the "
               "same job on the built-in simulated plotter")
    return session, frames


def main():
    build, board, work = (os.path.abspath(a) for a in sys.argv[1:4])
    rates = [float(r) for r in sys.argv[4:]] or [0.0]
    expected = reference_frames(os.path.join(build, "src/host/plotter"), board, work)
    for step_rate in rates:
        session, frames = run_at(build, board, work, expected, step_rate)
        report_run(os.path.basename(board), session, frames, step_rate)


def report_run(board, session, frames, step_rate):
    job, exit_frame = job_frames(frames)
    motion = sum(f.is_motion() for f in job)
    frees = sum(f.is_free() for f in job)
    span = exit_frame.time_s - job[0].time_s
    pairs = gaps(job, exit_frame)
    bound = sum(least_gap_s(f, step_rate) for f, _ in pairs)
    extra = [gap - least_gap_s(f, step_rate) for f, gap in pairs]
    # The line is quiet from the free frame's last byte to the next frame's first.
    quiet = [gap - 15 * SIM_BYTE_S for f, gap in pairs if f.is_free()]
    rate = f"step rate {step_rate:g}/s" if step_rate > 0 else "step rate 0 (motions at once)"
    print(f"### Plot job of {board} against plotter-sim --baud-pace, {rate}")
    ratio = span / bound
    figure("job span / least time the line and the plotter allow", f"{ratio:.4f}",
           "at least 1.0, at most 1.005", 1.0 <= ratio <= 1.005)
    note(f"{len(job)} frames ({motion} motion, {frees} carriage_free, {len(job) - motion - frees} other); "
         f"span {span:.3f} s, least {bound:.3f} s, from plotter-sim's frames record (microsecond stamps)")
    note(f"program's own time per frame, beyond the least: median {median(extra) * 1e6:.0f} us, "
         f"1st percentile {percentile(extra, 0.01) * 1e6:.0f} us, 99th {percentile(extra, 0.99) * 1e6:.0f} us, "
         f"most {max(extra) * 1e6:.0f} us; {sum(extra) / span * 100:.2f}% of the span")
    if quiet:
        q1 = percentile(quiet, 0.01)
        figure("line quiet after a carriage_free, 1st percentile", f"{q1 * 1e3:.2f} ms", "at least 497 ms",
               q1 >= 0.497)
        note(f"least {min(quiet) * 1e3:.2f} ms, median {median(quiet) * 1e3:.2f} ms, "
             f"most {max(quiet) * 1e3:.2f} ms over {len(quiet)} pauses")
    cpu, wall = session.cpu_seconds(), session.wall_seconds()
    figure("plotter's user+system CPU / wall time", f"{cpu / wall * 100:.3f}% ({cpu:.3f} s in {wall:.1f} s)",
           "under 1%", cpu / wall < 0.01)
    note(f"terminal output over the whole run: {session.output_bytes} bytes "
         f"({session.output_bytes / len(job):.1f} per frame)")


if __name__ == "__main__":
    main()
