#!/usr/bin/env python3
"""The web face's cost to the plot: the plot job of wire_job.py (plotter-sim
--baud-pace on a pseudo-terminal, the job's span against the least time
the line and the plotter allow), run three times side by side with --web
on the loopback address: no page, 20 pages reading the event stream, and
20 pages with 30 connections that ask for it and never read. The frames
must be those of the built-in simulated plotter, and the drawing the same
in all three; the CPU the web face adds per watching page comes from the
first two runs.

    web_job.py BUILD_DIR BOARD WORK_DIR
"""

import os
import signal
import socket
import subprocess
import sys
import threading
import time

from frames_record import read_sim_frames
from pty_session import PtySession
from report import figure, note
from wire_job import PLOT_JOB_KEYS, gaps, job_frames, least_gap_s, reference_frames, start_sim

TOKEN = "benchmark-token-of-the-web-face"
PAGES = 20
SILENT = 30


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def stream_request(port):
    return (f"GET /events HTTP/1.0\r\nHost: 127.0.0.1:{port}\r\n"
            f"Cookie: plotter-{port}={TOKEN}\r\n\r\n").encode()


def connect(port, limit_s=20):
    deadline = time.monotonic() + limit_s
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=limit_s)
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.02)


class Page(threading.Thread):
    """A page that reads the event stream until the program ends it."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.port, self.bytes = port, 0

    def run(self):
        with connect(self.port) as s:
            s.sendall(stream_request(self.port))
            s.settimeout(600)
            while chunk := s.recv(65536):
                self.bytes += len(chunk)


def silent_connection(port):
    s = connect(port)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)  # full soon
    s.sendall(stream_request(port))
    return s


def run_once(build, board, work, pages, silent):
    plotter = os.path.join(build, "src/host/plotter")
    conf = os.path.join(work, "web.conf")
    with open(conf, "w") as f:
        f.write(f"web-token = {TOKEN}\n")
    os.chmod(conf, 0o600)
    journal = os.path.join(work, "job.journal")
    if os.path.exists(journal):
        os.remove(journal)
    sim, device, record = start_sim(os.path.join(build, "src/sim/plotter-sim"), work, 0)
    port = free_port()
    readers, sockets, session = None, [], None
    try:
        session = PtySession([plotter, "--config", conf, "--serial", device, "--board", board, "--keys",
                              PLOT_JOB_KEYS, "--journal", journal, "--web", f"127.0.0.1:{port}"],
                             rows=26, cols=80, env=dict(os.environ, TERM="xterm-256color"), cwd=work)
        # The pages read in a process of their own, so that their threads do
        # not slow this one, which must read the program's terminal as it goes.
        if pages:
            readers = subprocess.Popen([sys.executable, "-B", os.path.abspath(__file__), "--pages", str(port),
                                        str(pages)], stdout=subprocess.PIPE, text=True)
        sockets = [silent_connection(port) for _ in range(silent)]
        code = session.drain_until_exit(limit_s=600)
        if code != 0:
            sys.exit(f"web_job: the plotter ended with {code}")
        time.sleep(0.2)
    finally:
        if session:
            session.close()
        for s in sockets:
            s.close()
        sim.send_signal(signal.SIGTERM)
        sim.wait(10)
    got = [int(n) for n in readers.communicate(timeout=30)[0].split()] if readers else []
    with open(os.path.join(work, "sim.svg")) as f:
        drawing = [l for l in f if not l.startswith("<svg ") and 'class="title"' not in l]
    return session, read_sim_frames(record), drawing, got


def read_pages(port, count):
    """The pages' process: `count` pages read until the program ends their
    streams; the bytes each got, on one line."""
    pages = [Page(port) for _ in range(count)]
    for p in pages:
        p.start()
    for p in pages:
        p.join()
    print(" ".join(str(p.bytes) for p in pages))


def main():
    if sys.argv[1] == "--pages":
        read_pages(int(sys.argv[2]), int(sys.argv[3]))
        return
    build, board, work = (os.path.abspath(a) for a in sys.argv[1:4])
    expected = reference_frames(os.path.join(build, "src/host/plotter"), board, work)
    print(f"### The web face during the plot job of {os.path.basename(board)} (plotter-sim --baud-pace, "
          "step rate 0, 80x26 terminal, --web on loopback)")
    runs = {}
    for name, pages, silent in (("no page", 0, 0), (f"{PAGES} pages", PAGES, 0),
                                (f"{PAGES} pages + {SILENT} never reading", PAGES, SILENT)):
        session, frames, drawing, got = run_once(build, board, work, pages, silent)
        if [f.data for f in frames] != expected:
            figure("FAULT", f"{name}: the frames on the wire differ from the built-in simulated plotter's")
        job, exit_frame = job_frames(frames)
        span = exit_frame.time_s - job[0].time_s
        pairs = gaps(job, exit_frame)
        bound = sum(least_gap_s(f, 0) for f, _ in pairs)
        most_extra = max(gap - least_gap_s(f, 0) for f, gap in pairs)
        runs[name] = (session, drawing)
        ratio = span / bound
        figure(f"job span / least time, {name}", f"{ratio:.4f}", "at most 1.005", ratio <= 1.005)
        note(f"span {span:.3f} s, least {bound:.3f} s, most beyond the least between two frames "
             f"{most_extra * 1e3:.1f} ms; plotter CPU {session.cpu_seconds():.3f} s"
             + (f"; each page got {min(got)} to {max(got)} bytes of events" if got else ""))
    drawings = [d for _, d in runs.values()]
    figure("the drawing in all three", "the same" if all(d == drawings[0] for d in drawings) else "DIFFERS",
           "the same", all(d == drawings[0] for d in drawings))
    cpu0 = runs["no page"][0].cpu_seconds()
    cpu20 = runs[f"{PAGES} pages"][0].cpu_seconds()
    wall = runs[f"{PAGES} pages"][0].wall_seconds()
    per_page = (cpu20 - cpu0) / PAGES
    figure("CPU the web face adds per watching page", f"{per_page / wall * 100:.4f}% of a core "
           f"({per_page * 1000:.1f} ms over a {wall:.1f} s run)", "under 0.1%", per_page / wall < 0.001)


if __name__ == "__main__":
    main()
