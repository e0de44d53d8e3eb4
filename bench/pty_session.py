"""A program run on a pseudo-terminal that the benchmark owns: it reads
everything the program writes to its terminal, types keys, and reports the
program's exit status and CPU time (user + system, from wait4)."""

import fcntl
import os
import select
import signal
import struct
import termios
import time

# Key bytes of an xterm in keypad-transmit mode, which curses switches on.
KEYS = {"down": b"\x1bOB", "up": b"\x1bOA", "enter": b"\r", "esc": b"\x1b"}


class PtySession:
    def __init__(self, argv, rows=26, cols=80, env=None, cwd=None):
        self.output_bytes = 0
        self.started = time.monotonic()
        self.pid, self.master = os.forkpty()
        if self.pid == 0:
            try:
                if cwd:
                    os.chdir(cwd)
                os.execvpe(argv[0], argv, env if env is not None else os.environ)
            finally:
                os._exit(127)
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.ended = None
        self.status = None
        self.rusage = None

    def read_until_quiet(self, quiet_s=0.3, limit_s=30.0):
        """Reads until the program has written nothing for `quiet_s` (or has
        ended); returns the bytes read."""
        got = bytearray()
        deadline = time.monotonic() + limit_s
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.master], [], [], quiet_s)
            if not ready:
                break
            try:
                chunk = os.read(self.master, 65536)
            except OSError:  # EIO: the program has closed its terminal
                break
            if not chunk:
                break
            got += chunk
        self.output_bytes += len(got)
        return bytes(got)

    def drain_until_exit(self, limit_s):
        """Reads whatever comes until the program ends; returns its exit code
        (128 + N for signal N), or None when it outlived `limit_s`."""
        deadline = time.monotonic() + limit_s
        while time.monotonic() < deadline:
            if self.poll_exit() is not None:
                break
            self.read_until_quiet(quiet_s=0.05, limit_s=0.5)
        return self.poll_exit()

    def type(self, *names):
        for name in names:
            os.write(self.master, KEYS.get(name, name.encode() if isinstance(name, str) else name))

    def poll_exit(self):
        if self.status is None:
            pid, status, rusage = os.wait4(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.ended = time.monotonic()
                self.status = os.waitstatus_to_exitcode(status)
                if self.status < 0:
                    self.status = 128 - self.status
                self.rusage = rusage
        return self.status

    def cpu_seconds(self):
        """User + system time of the ended program."""
        return self.rusage.ru_utime + self.rusage.ru_stime

    def wall_seconds(self):
        return self.ended - self.started

    def close(self):
        if self.poll_exit() is None:
            os.kill(self.pid, signal.SIGTERM)
            self.drain_until_exit(5)
            if self.poll_exit() is None:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
        os.close(self.master)
