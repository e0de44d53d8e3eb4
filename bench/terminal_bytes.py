#!/usr/bin/env python3
"""Bytes the plotter writes to its terminal: for the first full screen, and
for each Down key in the main menu (TERM=xterm-256color, 80x26, on a
pseudo-terminal of our own). Each count is everything read from the
terminal until the program has been quiet for 0.3 s.

    terminal_bytes.py BUILD_DIR WORK_DIR
"""

import os
import sys

from pty_session import PtySession
from report import figure, median, note

MENU_ENTRIES = 12
DOWN_GOAL = 400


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


if __name__ == "__main__":
    main()
