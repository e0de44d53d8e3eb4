#!/usr/bin/env python3
"""What the picture of the plot costs: two runs of the plotter side by side,
each in a tmux terminal of 160x50 (the picture below the screen), one with
the picture and one with --no-view, so that the machine's load weighs on
both alike.

- On the real clock, at 2000 steps a second (a plotter's speed), once the
  dry run has reported (the status row shows the time left) and a few
  seconds more: the user+system CPU of each plotter process over the same
  span (/proc/PID/stat; the dry run's child is not counted), and each one's
  resident memory at the start and at the end of the span (VmRSS). Once
  with --simulate, where both runs rewrite the SVG while they plot (with
  the strokes still to come), and once on a serial
  line to plotter-sim --baud-pace, each run with a plotter-sim of its own,
  where the host writes no SVG: the picture alone.
- The whole job on virtual time (--simulate --fast): each plotter's peak
  resident memory (VmHWM) once the job is over, every stroke of it drawn.

    picture_cost.py BUILD_DIR WORK_DIR BOARD [SECONDS]
"""

import os
import re
import shutil
import subprocess
import sys
import time

from report import figure, note

COLS, ROWS = 160, 50
STEP_RATE = 2000
SPAN_S = 60
SETTLE_S = 5  # after the time left shows, before the span starts
PLOT_KEYS = ["down"] * 10 + ["enter"]
CPU_GOAL = 0.5  # per cent of one core, over --no-view
MEMORY_GOAL_MB = 16


class TmuxRun:
    """The plotter in a tmux server of its own at COLS x ROWS."""

    def __init__(self, name, argv, cwd):
        self.socket = f"picture-cost-{os.getpid()}-{name}"
        shell = "cd " + quote(cwd) + " && " + " ".join(quote(a) for a in argv) + "; sleep 600"
        subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", "new-session", "-d", "-x", str(COLS), "-y",
                        str(ROWS), shell], check=True)
        self.socket_path = self.tmux("display-message", "-p", "#{socket_path}").strip()
        self.pid = None
        deadline = time.monotonic() + 10
        while self.pid is None and time.monotonic() < deadline:
            pane = self.tmux("display-message", "-p", "#{pane_pid}").strip()
            found = subprocess.run(["pgrep", "-P", pane, "-x", "plotter"], capture_output=True, text=True).stdout
            self.pid = int(found.split()[0]) if found.split() else None
            time.sleep(0.05)
        if self.pid is None:
            self.close()
            sys.exit(f"picture_cost: the plotter of the {name} run did not start")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True, text=True).stdout

    def screen(self):
        return self.tmux("capture-pane", "-p")

    def wait_for(self, pattern, limit_s):
        deadline = time.monotonic() + limit_s
        while time.monotonic() < deadline:
            if re.search(pattern, self.screen()):
                return True
            time.sleep(0.1)
        return False

    def cpu_s(self):
        with open(f"/proc/{self.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def memory(self, field):
        with open(f"/proc/{self.pid}/status") as status:
            return int(re.search(field + r":\s+(\d+) kB", status.read()).group(1)) * 1024

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
        if self.socket_path and os.path.exists(self.socket_path):
            os.unlink(self.socket_path)


def quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


class SimDevice:
    """plotter-sim on a pseudo-terminal of its own, paced as a 9600 baud line."""

    def __init__(self, sim, folder):
        self.proc = subprocess.Popen([sim, "--baud-pace", "--step-rate", str(STEP_RATE), "--svg",
                                      os.path.join(folder, "sim.svg")], stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True)
        self.path = self.proc.stdout.readline().strip()
        if not self.path:
            self.close()
            sys.exit("picture_cost: plotter-sim gave no device")

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def start_pair(plotter, board, work, line, sims):
    """The two runs; `line` gives a run's line options for its folder (and
    may start a plotter-sim for it, kept in `sims`)."""
    runs = {}
    for name, extra in (("picture", []), ("no-view", ["--no-view"])):
        folder = os.path.join(work, name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        argv = [plotter, *line(folder, sims), "--board", board, "--keys", ",".join(PLOT_KEYS), *extra]
        runs[name] = TmuxRun(name, argv, folder)
    return runs


def simulated(*options):
    return lambda folder, sims: ["--simulate", *options, "--svg", os.path.join(folder, "plot.svg")]


def serial(sim):
    def line(folder, sims):
        sims.append(SimDevice(sim, folder))
        return ["--serial", sims[-1].path]
    return line


MB = 2**20


def real_clock_figures(plotter, board, work, span_s, line, what, remark=None):
    sims = []
    runs = start_pair(plotter, board, work, line, sims)
    try:
        for name, run in runs.items():
            if not run.wait_for(r" left", 120):
                figure("FAULT", f"the {name} run never showed the time left: {run.screen()[-400:]}")
                return
        time.sleep(SETTLE_S)
        start = {name: (run.cpu_s(), run.memory("VmRSS")) for name, run in runs.items()}
        started = time.monotonic()
        time.sleep(span_s)
        end = {name: (run.cpu_s(), run.memory("VmRSS")) for name, run in runs.items()}
        wall = time.monotonic() - started
        frames = re.search(r"frames (\d+)/(\d+)", runs["picture"].screen())
    finally:
        for run in runs.values():
            run.close()
        for sim in sims:
            sim.close()
    cpu = {name: 100 * (end[name][0] - start[name][0]) / wall for name in runs}
    extra_cpu = cpu["picture"] - cpu["no-view"]
    extra_rss = (end["picture"][1] - end["no-view"][1]) / MB
    growth = {name: (end[name][1] - start[name][1]) / MB for name in runs}
    print(f"### The picture of the plot against --no-view ({os.path.basename(board)}, {COLS}x{ROWS} in tmux, "
          f"{what})")
    figure("CPU the picture adds", f"{extra_cpu:.2f}% of one core ({cpu['picture']:.2f}% against "
           f"{cpu['no-view']:.2f}% over {wall:.0f} s)", f"at most {CPU_GOAL}%", extra_cpu <= CPU_GOAL)
    figure("resident memory the picture adds", f"{extra_rss:.1f} MB ({end['picture'][1] / MB:.1f} MB against "
           f"{end['no-view'][1] / MB:.1f} MB)", f"at most {MEMORY_GOAL_MB} MB", extra_rss <= MEMORY_GOAL_MB)
    note(f"over the span the picture's run grew by {growth['picture']:+.1f} MB, the other by "
         f"{growth['no-view']:+.1f} MB; from {SETTLE_S} s after the time left showed"
         + (f", the job at frame {int(frames.group(1)):,} of {int(frames.group(2)):,}" if frames else ""))
    if remark:
        note(remark)


def whole_job_figures(plotter, board, work):
    runs = start_pair(plotter, board, work, simulated("--fast"), [])
    try:
        for name, run in runs.items():
            # The job's frames all sent: the status row goes back to idle.
            if not run.wait_for(r"frames \d{4,}  replies \d+  time-outs \d+  idle", 300):
                figure("FAULT", f"the {name} run did not finish its job: {run.screen()[-400:]}")
                return
        time.sleep(1)  # the last turns of the picture
        peak = {name: run.memory("VmHWM") for name, run in runs.items()}
    finally:
        for run in runs.values():
            run.close()
    extra = (peak["picture"] - peak["no-view"]) / MB
    figure("peak resident memory the picture adds over the whole job (--fast)",
           f"{extra:.1f} MB ({peak['picture'] / MB:.1f} MB against {peak['no-view'] / MB:.1f} MB)",
           f"at most {MEMORY_GOAL_MB} MB", extra <= MEMORY_GOAL_MB)


def main():
    build, work, board = (os.path.abspath(a) for a in sys.argv[1:4])
    span_s = int(sys.argv[4]) if len(sys.argv) > 4 else SPAN_S
    if not shutil.which("tmux"):
        sys.exit("picture_cost: tmux is needed")
    plotter = os.path.join(build, "src/host/plotter")
    sim = os.path.join(build, "src/sim/plotter-sim")
    real_clock_figures(plotter, board, work, span_s, simulated("--step-rate", str(STEP_RATE)),
                       f"--simulate --step-rate {STEP_RATE}",
                       "both runs rewrite the SVG while they plot, the strokes still to come in it, every 2 s "
                       "or more (--no-view keeps the SVG's plan); the serial line's figure writes no SVG")
    real_clock_figures(plotter, board, work, span_s, serial(sim),
                       f"--serial to plotter-sim --baud-pace --step-rate {STEP_RATE}")
    whole_job_figures(plotter, board, work)


if __name__ == "__main__":
    main()
