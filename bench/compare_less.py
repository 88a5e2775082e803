#!/usr/bin/env python3
"""Runs manual and less side by side in the same pseudo-terminal set-up and prints what each
costs: the time to the first full screen, the bytes and settle time of each navigation key,
the CPU used while idle, and the peak memory.

Usage: bench/compare_less.py [path/to/manual] [--runs N] [--presses K] [--keys KEY,...]
                             [--starts S] [--against path/to/other/manual] [--lines N,...]
       (default: the program of the package that the README's commands make,
       build-package/manual_*.deb, unpacked; 7 runs, 5 presses, every key, 1 start; --keys Down presses
       only the pairs that hold the keys named, for a closer look at them in the same time;
       --starts 4 starts each program four times a run, for four times the first screens;
       --against runs another build of the program in less's place, to measure a change;
       --lines 699,5000 takes documents of those sizes only)

Both programs run at 80 x 25 under TERM=xterm-256color on generated CR LF documents of 100,
699 and 5,000 lines. A screen counts as settled when no byte has come for QUIET seconds; the
settle time is the time of its last byte. The first screen is timed from the spawn of the
program to its first screen's last byte; with --starts S each program is started (and ended)
S - 1 more times in a run before the start whose keys are pressed, taking turns as below, for
more first screens: one start a run gives too few of them to tell a difference of a tenth.

Every document gets N runs. In a run both programs start (one after the other, the first one
alternating from run to run), each in a pseudo-terminal of its own, and then take turns: every
key is pressed K times in each, each time from the top of the document and with the screen
settled before it: Down then Up, PgDn then PgUp, End then Home, Right then Left (Left is not
counted). Taking turns press by press lets whatever else the machine does weigh on both alike.
The table shows the median of all presses of all runs for every figure (a settle time of a
few tenths of a millisecond varies by as much from one press to the next, so it takes many);
the idle CPU is measured in the first run only (it needs seconds of waiting). For the times
the last column is the range in which the ratio falls in 95 of 100 repetitions of the whole
measurement, estimated from the presses themselves (a bootstrap): a ratio whose range holds
1.00 does not tell the two programs apart.
"""
import argparse
import os
import random
import select
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import time
import fcntl
import glob
import subprocess
import termios

QUIET = 0.05
ROWS, COLS = 25, 80
# What xterm sends in application cursor mode (both programs switch it on).
KEYS = {
    "Down": b"\x1bOB",
    "Up": b"\x1bOA",
    "PgDn": b"\x1b[6~",
    "PgUp": b"\x1b[5~",
    "End": b"\x1bOF",
    "Home": b"\x1bOH",
    "Right": b"\x1bOC",
    "Left": b"\x1bOD",
}
# Each pair leaves the document where it was; the keys named in COUNTED are measured.
PAIRS = [("Down", "Up"), ("PgDn", "PgUp"), ("End", "Home"), ("Right", "Left")]
COUNTED = ["Down", "Up", "PgDn", "PgUp", "End", "Home", "Right"]


def make_document(folder, lines):
    """Lines like a manual's: prose of 40 to 76 characters, a blank line now and then."""
    words = ("the player who leads to the trick may play any card of the suit that was "
             "led and the highest trump takes the trick while the dealer keeps score").split()
    with open(os.path.join(folder, "MANUAL.TXT"), "wb") as out:
        for i in range(1, lines + 1):
            if i % 9 == 0:
                out.write(b"\r\n")
                continue
            width = 40 + (i * 7) % 37
            text, k = "", i
            while len(text) < width:
                text += words[k % len(words)] + " "
                k += 3
            out.write(text[:width].rstrip().encode() + b"\r\n")


def read_until_quiet(fd, quiet=QUIET, limit=10.0):
    """Reads until no byte comes for `quiet` seconds; returns (bytes, time of the last byte)."""
    data = bytearray()
    start = time.monotonic()
    last = start
    while True:
        now = time.monotonic()
        wait = quiet - (now - last)
        if wait <= 0 or now - start > limit:
            return bytes(data), last
        ready, _, _ = select.select([fd], [], [], wait)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                return bytes(data), last
            if not chunk:
                return bytes(data), last
            data += chunk
            last = time.monotonic()


def peak_memory_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks


class Program:
    """One program running in a pseudo-terminal of its own."""

    def __init__(self, argv, folder):
        self.argv = argv
        self.result = {}
        # The terminal has its size before the program starts. The program is spawned (a new
        # session whose controlling terminal the pseudo-terminal becomes, as it is opened
        # first), not forked from this interpreter: a fork's child would first fault in its
        # copy of the interpreter, milliseconds that are neither program's and vary widely.
        self.fd, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        terminal = os.ttyname(slave)
        env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": os.environ.get("PATH", ""),
               "HOME": folder, "LESS": "", "LESSHISTFILE": "-"}
        actions = [(os.POSIX_SPAWN_OPEN, 0, terminal, os.O_RDWR, 0),
                   (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)]
        here = os.getcwd()
        os.chdir(folder)
        try:
            start = time.monotonic()
            self.pid = os.posix_spawnp(argv[0], argv, env, file_actions=actions, setsid=True)
        finally:
            os.chdir(here)
        os.close(slave)
        # The first screen is waited for longer: the start-up reads files and may pause.
        data, last = read_until_quiet(self.fd, quiet=0.25)
        self.add("first screen ms", (last - start) * 1000)
        self.add("first screen bytes", len(data))

    def add(self, key, value):
        self.result.setdefault(key, []).append(value)

    def press(self, name):
        sent = time.monotonic()
        os.write(self.fd, KEYS[name])
        data, last = read_until_quiet(self.fd)
        if name in COUNTED:
            self.add(name + " bytes", len(data))
            self.add(name + " ms", max(0.0, (last - sent) * 1000))

    def measure_idle(self):
        before = cpu_seconds(self.pid)
        time.sleep(2.0)
        self.add("idle cpu s", cpu_seconds(self.pid) - before)

    def end(self):
        # Read before the end: the child's own high-water mark, not the forked interpreter's.
        self.add("peak memory KB", peak_memory_kb(self.pid))
        less = self.argv[0] == "less"
        os.write(self.fd, b"q" if less else b"\x1b")
        time.sleep(0.3)
        if less:
            os.write(self.fd, b"q")
        read_until_quiet(self.fd, quiet=0.1, limit=2.0)
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)
        return self.result


def run(programs, folder, measure_idle, presses, pairs=PAIRS, starts=1):
    """One run of both programs side by side: they start one after the other, then take
    turns press by press (which goes first alternates), so that whatever else the machine
    does at a moment weighs on both alike. Every figure as a list of what each press gave.
    With starts > 1 each program is first started and ended starts - 1 times more (taking
    turns in the same way) for more first screens."""
    firsts = [[] for _ in programs]
    for turn in range(starts - 1):
        order = list(range(len(programs)))
        if turn % 2:
            order.reverse()
        for at in order:
            started = Program(programs[at], folder)
            firsts[at].append(started.result)
            started.end()
    running = []
    for argv in programs:
        running.append(Program(argv, folder))
    for program, earlier in zip(running, firsts):
        for result in earlier:
            for key in ("first screen ms", "first screen bytes"):
                program.result[key] = result[key] + program.result[key]
    turn = 0
    for pair in pairs:
        for _ in range(presses):
            order = running if turn % 2 == 0 else running[::-1]
            turn += 1
            for program in order:
                for name in pair:
                    program.press(name)
    if measure_idle:
        time.sleep(1.0)  # the index is complete long before this
        for program in running:
            program.measure_idle()
    return [program.end() for program in running]


def pooled(results):
    """Every figure's values over all the runs that measured it."""
    return {key: [v for r in results if key in r for v in r[key]] for key in results[0]}


def ratio_range(ours, theirs, rounds=2000, seed=1):
    """The range that holds the ratio of the medians in 95 of 100 repetitions of the
    measurement, estimated by drawing the presses again with replacement (a bootstrap)."""
    draw = random.Random(seed)
    ratios = []
    for _ in range(rounds):
        a = statistics.median(draw.choices(ours, k=len(ours)))
        b = statistics.median(draw.choices(theirs, k=len(theirs)))
        if b:
            ratios.append(a / b)
    if not ratios:
        return None
    ratios.sort()
    return ratios[int(0.025 * len(ratios))], ratios[int(0.975 * len(ratios)) - 1]


def package_program(folder):
    """The program as the package installs it (stripped, as users run it), unpacked into
    folder from the newest package in build-package/."""
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    packages = sorted(glob.glob(os.path.join(top, "build-package", "manual_*.deb")),
                      key=os.path.getmtime)
    if not packages:
        sys.exit("no package in build-package/: make it as the README says, or name a program")
    subprocess.run(["dpkg-deb", "-x", packages[-1], folder], check=True)
    return os.path.join(folder, "usr", "bin", "manual")


def main():
    parser = argparse.ArgumentParser(usage=__doc__.split("\n\n")[1].removeprefix("Usage: "))
    parser.add_argument("manual", nargs="?", default=None)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--presses", type=int, default=5)
    parser.add_argument("--keys", default=",".join(COUNTED))
    parser.add_argument("--starts", type=int, default=1)
    # Another build of the program in less's place, for measuring what a change of its own
    # gains; and the documents' sizes.
    parser.add_argument("--against", default=None)
    parser.add_argument("--lines", default="100,699,5000")
    args = parser.parse_args()
    runs, presses, starts = args.runs, args.presses, max(1, args.starts)
    wanted = args.keys.split(",")
    pairs = [pair for pair in PAIRS if any(key in pair for key in wanted)]
    if not pairs:
        sys.exit("--keys names none of " + ", ".join(COUNTED))
    unpacked = tempfile.TemporaryDirectory()
    manual = os.path.abspath(args.manual) if args.manual else package_program(unpacked.name)
    other = [os.path.abspath(args.against)] if args.against else ["less", "MANUAL.TXT"]
    other_name = "other" if args.against else "less"
    if not args.against and not shutil.which("less"):
        sys.exit("less is needed for the comparison")
    pressed = "every key" if pairs == PAIRS else ", ".join(key for pair in pairs for key in pair)
    print("medians of %d runs of %d presses of %s each, %d start%s of each program a run" %
          (runs, presses, pressed, starts, "" if starts == 1 else "s"))
    for lines in (int(n) for n in args.lines.split(",")):
        ours, theirs = [], []
        with tempfile.TemporaryDirectory() as folder:
            make_document(folder, lines)
            for n in range(runs):
                # Which program starts first alternates from run to run too.
                programs = [[manual], other]
                if n % 2:
                    programs.reverse()
                results = run(programs, folder, n == 0, presses, pairs, starts)
                if n % 2:
                    results.reverse()
                ours.append(results[0])
                theirs.append(results[1])
        ours, theirs = pooled(ours), pooled(theirs)
        print("\n%d lines" % lines)
        print("%-22s %12s %12s %8s  %s" % ("", "manual", other_name, "ratio", "95% range"))
        for key in ours:
            a, b = statistics.median(ours[key]), statistics.median(theirs[key])
            ratio = "%8.2f" % (a / b) if b else "%8s" % "-"
            digits = 2 if key.endswith(" ms") or key.endswith(" s") else 0
            spread = ""
            if key.endswith(" ms") and (bounds := ratio_range(ours[key], theirs[key])):
                spread = "  %.2f-%.2f" % bounds
            print("%-22s %12.*f %12.*f %s%s" % (key, digits, a, digits, b, ratio, spread))


if __name__ == "__main__":
    main()
