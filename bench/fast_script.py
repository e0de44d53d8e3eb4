#!/usr/bin/env python3
"""Virtual time: a script of a few hundred manual commands (jogs, frees and
go-to-origins: hundreds of frames and 500 ms pauses) run headless with
--fast, against the time a real run takes. The simulated time comes from
the run's statistics line and its trace (its last tick); it should be
the time the frames and pauses take on a 9600 baud line, and the wall
time only a small part of it.

    fast_script.py BUILD_DIR WORK_DIR
"""

import os
import re
import subprocess
import sys
import time

from frames_record import read_trace_frames
from report import figure, note

CYCLES = 100
TICK_S = 1 / 18.2
BYTE_S = 10 / 9600
# From the top of the menu: rails forward, carriage right, carriage free,
# go to 0, and back to the top; 5 motion frames and 2 frees a cycle.
CYCLE = ["down"] * 2 + ["enter"] + ["down"] * 2 + ["enter"] + ["down"] * 4 + ["enter"] + \
        ["down", "enter"] + ["up"] * 9
EXIT = ["down"] * 11 + ["enter"]


def main():
    build, work = (os.path.abspath(a) for a in sys.argv[1:3])
    plotter = os.path.join(build, "src/host/plotter")
    trace = os.path.join(work, "fast_script.trace")
    keys = ",".join(CYCLE * CYCLES + EXIT)
    started = time.perf_counter()
    run = subprocess.run([plotter, "--simulate", "--fast", "--headless", "--keys", keys, "--trace", trace,
                          "--svg", os.path.join(work, "fast_script.svg")],
                         cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    wall = time.perf_counter() - started
    if run.returncode != 0:
        sys.exit(f"fast_script: the run ended with {run.returncode}: {run.stderr.strip()}")
    found = re.search(r"simulated run: (\d+) frames.* ([\d.]+) s \((\d+) ticks\)", run.stderr)
    if not found:
        sys.exit("fast_script: no statistics line")
    simulated_s, ticks = float(found.group(2)), int(found.group(3))
    frames = read_trace_frames(trace)
    motion = sum(1 for f in frames if ord("1") <= f[2] <= ord("6"))
    frees = sum(1 for f in frames if f[2] == ord("7"))
    with open(trace) as t:
        last_tick = int(t.readlines()[-1].split()[0])
    # Each motion frame: 15 bytes out, its answer back; each free: its 15
    # bytes, then the pause; start and exit frame: 15 bytes each.
    line_s = (16 * motion + 15 * (len(frames) - motion)) * BYTE_S + frees * 0.5
    print(f"### Virtual time: {CYCLES * len(CYCLE) + len(EXIT)} keys of manual commands, --fast --headless")
    figure("wall time / simulated time", f"{wall / simulated_s:.5f} ({wall * 1e3:.1f} ms wall for "
           f"{simulated_s:.1f} s simulated)", "under 0.5 s of wall time", wall < 0.5)
    note(f"{len(frames)} frames ({motion} motion, {frees} carriage_free); the trace ends at tick {last_tick}, "
         f"the run at tick {ticks}")
    figure("simulated time / time of the frames and pauses on a 9600 baud line, every byte in turn",
           f"{simulated_s / line_s:.4f} ({line_s:.2f} s on the line)")
    note(f"the simulated run is about {line_s - simulated_s:.2f} s shorter (its statistics give tenths): the "
         f"UART's holding register takes a byte while the one before it is on the wire, so a pause "
         f"starts, and the next frame begins, up to a byte time (1.04 ms) before the last byte is out")
    note(f"the trace's last tick, {last_tick} x 1/18.2 s = {last_tick * TICK_S:.1f} s")


if __name__ == "__main__":
    main()
