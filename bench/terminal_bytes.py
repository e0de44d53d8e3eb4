#!/usr/bin/env python3
"""Bytes the plotter writes to its terminal: for the first full screen, and
for each Down key in the main menu (TERM=xterm-256color, 80x26, on a
pseudo-terminal of our own). Each count is everything read from the
terminal until the program has been quiet for 0.3 s. Then the bytes a
second while the controller board is plotted on the simulated plotter,
on a terminal of the screen's size and on one with room for the picture
of the plot (160x50).

    terminal_bytes.py BUILD_DIR WORK_DIR
"""

import os
import sys
import time

from pty_session import PtySession
from report import figure, median, note

MENU_ENTRIES = 12
DOWN_GOAL = 400
PICTURE_GOAL = 2000  # bytes a second while plotting, with the picture
PLOT_SPAN_S = 20     # of the job, after its first seconds
BOARD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "controller_board.pdf")


def plotting_bytes_per_s(plotter, work, rows, cols):
    """Bytes a second over PLOT_SPAN_S of the board's job, from 2 s after
    its start (once the dry run has laid out the whole job)."""
    env = dict(os.environ, TERM="xterm-256color")
    session = PtySession([plotter, "--simulate", "--board", BOARD, "--svg", os.path.join(work, "plotting.svg")],
                         rows=rows, cols=cols, env=env, cwd=work)
    session.read_until_quiet()
    session.type(*(["down"] * (MENU_ENTRIES - 2)))
    session.read_until_quiet()
    session.type("enter")
    session.read_until_quiet(quiet_s=2.0, limit_s=2.0)
    before = session.output_bytes
    started = time.monotonic()
    session.read_until_quiet(quiet_s=PLOT_SPAN_S, limit_s=PLOT_SPAN_S)
    rate = (session.output_bytes - before) / (time.monotonic() - started)
    session.close()
    return rate


def main():
    build, work = (os.path.abspath(a) for a in sys.argv[1:3])
    plotter = os.path.join(build, "src/host/plotter")
    env = dict(os.environ, TERM="xterm-256color")
    session = PtySession([plotter, "--simulate", "--svg", os.path.join(work, "terminal.svg")],
                         rows=26, cols=80, env=env, cwd=work)
    first = len(session.read_until_quiet())
    downs = []
    for _ in range(MENU_ENTRIES - 1):
        session.type("down")
        downs.append(len(session.read_until_quiet()))
    session.type("down")  # at the end of the list: nothing changes
    at_end = len(session.read_until_quiet())
    session.type("enter")  # "Выход"
    code = session.drain_until_exit(limit_s=10)
    session.close()
    print("### Terminal output (TERM=xterm-256color, 80x26)")
    figure("first full screen", f"{first} bytes")
    figure("Down key in the menu", f"most {max(downs)} bytes, median {median(downs):.0f}, least {min(downs)}",
           f"under {DOWN_GOAL}", max(downs) < DOWN_GOAL and min(downs) > 0)
    note(f"Down at the end of the list: {at_end} bytes; exit status after \"Выход\": {code}")
    if code != 0:
        figure("FAULT", f"the plotter ended with {code} after the exit command")
    plain = plotting_bytes_per_s(plotter, work, 26, 80)
    pictured = plotting_bytes_per_s(plotter, work, 50, 160)
    figure("while plotting controller_board.pdf, with the picture of the plot (160x50)",
           f"{pictured:.0f} bytes a second", f"under {PICTURE_GOAL}", pictured < PICTURE_GOAL)
    note(f"the same on 80x26, where there is no room for the picture: {plain:.0f} bytes a second; "
         f"{PLOT_SPAN_S} s of the job from 2 s after its start")


if __name__ == "__main__":
    main()
