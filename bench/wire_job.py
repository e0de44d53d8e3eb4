#!/usr/bin/env python3
"""Wire efficiency and CPU of a plot job on a 9600 baud line.

Runs the plotter on a pseudo-terminal of our own (80x26, as an operator's
terminal with the status row) against plotter-sim --baud-pace, types the
menu keys of the plot job and of the exit, and reads plotter-sim's frames
record. The job's span runs from the first frame of the job to the exit
frame (the same point of each frame: its last byte, as the record stamps
it, in microseconds), so it holds the job, its last 500 ms pause and the
menu's handling of two keys. Its wire time is every byte on the line
(15 per frame out, 1 per motion frame back, 10 bits at 9600 baud) plus
500 ms per carriage_free. The frames must match those of the same job run
on the simulated plotter inside the program (--simulate --fast).

    wire_job.py BUILD_DIR BOARD WORK_DIR
"""

import os
import signal
import subprocess
import sys
import time

from frames_record import read_sim_frames, read_trace_frames
from pty_session import PtySession
from report import figure, median, note, percentile

BYTE_S = 10 / 9600          # one byte, start and stop bit included
SIM_BYTE_S = 1042e-6        # the byte time plotter-sim paces with
FREE_PAUSE_S = 0.5
PLOT_JOB_KEYS = ",".join(["down"] * 10 + ["enter", "down", "enter"])


def start_sim(sim, work):
    frames = os.path.join(work, "frames.txt")
    proc = subprocess.Popen([sim, "--baud-pace", "--frames", frames, "--svg", os.path.join(work, "sim.svg")],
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
    session = PtySession([plotter, "--serial", device, "--board", board, "--keys", PLOT_JOB_KEYS],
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


def overheads(job, exit_frame):
    """What the program added to each frame beyond the line's own time: for
    a motion frame, the gap to the next frame less its answer and the next
    frame's 14 later bytes; for a free frame, the gap less the pause."""
    following = job[1:] + [exit_frame]
    extra = []
    for frame, after in zip(job, following):
        gap = after.time_s - frame.time_s
        extra.append(gap - (15 * SIM_BYTE_S if frame.is_motion() else FREE_PAUSE_S))
    return extra


def main():
    build, board, work = (os.path.abspath(a) for a in sys.argv[1:4])
    plotter = os.path.join(build, "src/host/plotter")
    sim_program = os.path.join(build, "src/sim/plotter-sim")
    expected = reference_frames(plotter, board, work)
    sim, device, record = start_sim(sim_program, work)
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
    job, exit_frame = job_frames(frames)
    motion = sum(f.is_motion() for f in job)
    frees = sum(f.is_free() for f in job)
    span = exit_frame.time_s - job[0].time_s
    wire = (15 * len(job) + motion) * BYTE_S + frees * FREE_PAUSE_S
    line_floor = 16 * motion * SIM_BYTE_S + frees * FREE_PAUSE_S
    extra = overheads(job, exit_frame)
    print(f"### Wire efficiency: plot job of {os.path.basename(board)} against plotter-sim --baud-pace")
    figure("job span / (wire time of every byte + 500 ms per free)", f"{span / wire:.4f}", "at most 1.02",
           span / wire <= 1.02)
    note(f"{len(job)} frames ({motion} motion, {frees} carriage_free, {len(job) - motion - frees} other); "
         f"span {span:.3f} s from plotter-sim's frames record (microsecond stamps; the trace counts "
         f"55 ms ticks); wire time {wire:.3f} s")
    note(f"span / what plotter-sim's line model allows (16 byte times a motion frame: 15 out and the answer back; 500 ms a free): "
         f"{span / line_floor:.4f}")
    note(f"program's own time per frame: median {median(extra) * 1e6:.0f} us, 99th percentile "
         f"{percentile(extra, 0.99) * 1e6:.0f} us, most {max(extra) * 1e6:.0f} us; "
         f"{sum(extra) / span * 100:.2f}% of the span")
    print("### CPU of the same run")
    cpu, wall = session.cpu_seconds(), session.wall_seconds()
    figure("plotter's user+system CPU / wall time", f"{cpu / wall * 100:.3f}% ({cpu:.3f} s in {wall:.1f} s)",
           "under 1%", cpu / wall < 0.01)
    note(f"terminal output over the whole run: {session.output_bytes} bytes "
         f"({session.output_bytes / len(job):.1f} per frame)")


if __name__ == "__main__":
    main()
