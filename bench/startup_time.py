#!/usr/bin/env python3
"""Start-up time: from exec to the first drawn screen, in headless mode on
the built-in simulated plotter. With no keys the run ends at the first key
wait (exit status 3), just after the menu is drawn and the start frame
sent. Compared with exec of /bin/true; the programs run in turns, median
of each. On virtual time (--fast) the start frame costs no wall time, so
that run is the program's own start-up; on the real clock the simulated
9600 baud line holds the program for the start frame's bytes as a real
one would.

    startup_time.py BUILD_DIR WORK_DIR
"""

import os
import sys
import time

from report import figure, median, note

RUNS = 51
KEYS_RAN_OUT = 3


def run_once(argv, cwd):
    """Wall seconds from spawn to reap, and the exit status."""
    started = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=[
        (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
        (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
    _, status = os.waitpid(pid, 0)
    return time.perf_counter() - started, os.waitstatus_to_exitcode(status)


def main():
    build, work = (os.path.abspath(a) for a in sys.argv[1:3])
    os.chdir(work)
    plotter = [os.path.join(build, "src/host/plotter"), "--headless", "--simulate",
               "--svg", os.path.join(work, "startup.svg")]
    runs = {"fast": plotter + ["--fast"], "real": plotter, "true": ["/bin/true"]}
    times = {name: [] for name in runs}
    for _ in range(RUNS):
        for name, argv in runs.items():
            wall, code = run_once(argv, work)
            if name != "true" and code != KEYS_RAN_OUT:
                sys.exit(f"startup_time: the headless run ended with {code}, not {KEYS_RAN_OUT}")
            times[name].append(wall)
    fast, real, reference = (median(times[name]) for name in ("fast", "real", "true"))
    print("### Start-up (headless, to the first key wait)")
    figure("start-up on virtual time / exec of /bin/true", f"{fast / reference:.1f}")
    note(f"medians of {RUNS} runs each: plotter --fast {fast * 1e3:.2f} ms, /bin/true {reference * 1e3:.2f} ms")
    note(f"on the real clock: {real * 1e3:.2f} ms ({real / reference:.1f} x /bin/true); the program waits "
         f"there for the simulated 9600 baud line to take the start frame's bytes, 14 byte times "
         f"({14 * 10 / 9600 * 1e3:.1f} ms) at the least")


if __name__ == "__main__":
    main()
