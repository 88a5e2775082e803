#!/usr/bin/env python3
"""Runs manual and less side by side in the same pseudo-terminal set-up and prints what each
costs: the time to the first full screen, the bytes and settle time of each navigation key,
the CPU used while idle, and the peak memory.

Usage: bench/compare_less.py [path/to/manual] [--runs N] [--presses K]
       (default: build/manual, 7 runs, 5 presses)

Both programs run at 80 x 25 under TERM=xterm-256color on generated CR LF documents of 100,
699 and 5,000 lines. A screen counts as settled when no byte has come for QUIET seconds; the
settle time is the time of its last byte.

Every program runs N times on every document, the two programs taking turns, each run a fresh
process that starts, takes the keys and ends. In a run every key is pressed K times, each time
from the top of the document and with the screen settled before it: Down then Up, PgDn then
PgUp, End then Home, Right then Left (Left is not counted). The table shows the median of all
presses of all runs for every figure (a settle time of a few tenths of a millisecond varies by
as much from one press to the next, so it takes many); the idle CPU is measured in the first
run only (it needs seconds of waiting).
"""
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import time
import fcntl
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


def run(argv, folder, measure_idle, presses):
    """One run; every figure as a list of what each press or measure gave."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": os.environ.get("PATH", ""),
               "HOME": folder, "LESS": "", "LESSHISTFILE": "-"}
        os.execvpe(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
    os.kill(pid, signal.SIGWINCH)
    result = {}
    start = time.monotonic()
    # The first screen is waited for longer: the start-up reads files and may pause.
    data, last = read_until_quiet(fd, quiet=0.25)
    result["first screen ms"] = [(last - start) * 1000]
    result["first screen bytes"] = [len(data)]
    for pair in PAIRS:
        for _ in range(presses):
            for name in pair:
                sent = time.monotonic()
                os.write(fd, KEYS[name])
                data, last = read_until_quiet(fd)
                if name in COUNTED:
                    result.setdefault(name + " bytes", []).append(len(data))
                    result.setdefault(name + " ms", []).append(max(0.0, (last - sent) * 1000))
    if measure_idle:
        time.sleep(1.0)  # the index is complete long before this
        before = cpu_seconds(pid)
        time.sleep(2.0)
        result["idle cpu s"] = [cpu_seconds(pid) - before]
    # Read before the end: the child's own high-water mark, not the forked interpreter's.
    result["peak memory KB"] = [peak_memory_kb(pid)]
    os.write(fd, b"\x1b" if argv[0] != "less" else b"q")
    time.sleep(0.3)
    if argv[0] == "less":
        os.write(fd, b"q")
    read_until_quiet(fd, quiet=0.1, limit=2.0)
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)
    return result


def medians(results):
    """The median of every figure over all the runs that measured it."""
    table = {}
    for key in results[0]:
        values = [v for r in results if key in r for v in r[key]]
        table[key] = statistics.median(values)
    return table


def main():
    args = sys.argv[1:]
    runs, presses = 7, 5
    if "--runs" in args:
        at = args.index("--runs")
        runs = int(args[at + 1])
        del args[at:at + 2]
    if "--presses" in args:
        at = args.index("--presses")
        presses = int(args[at + 1])
        del args[at:at + 2]
    manual = os.path.abspath(args[0] if args else "build/manual")
    if not shutil.which("less"):
        sys.exit("less is needed for the comparison")
    print("medians of %d runs of %d presses of every key each" % (runs, presses))
    for lines in (100, 699, 5000):
        ours, theirs = [], []
        with tempfile.TemporaryDirectory() as folder:
            make_document(folder, lines)
            for n in range(runs):
                ours.append(run([manual], folder, n == 0, presses))
                theirs.append(run(["less", "MANUAL.TXT"], folder, n == 0, presses))
        ours, theirs = medians(ours), medians(theirs)
        print("\n%d lines" % lines)
        print("%-22s %12s %12s %8s" % ("", "manual", "less", "ratio"))
        for key in ours:
            a, b = ours[key], theirs[key]
            ratio = "%8.2f" % (a / b) if b else "%8s" % "-"
            digits = 2 if key.endswith(" ms") or key.endswith(" s") else 0
            print("%-22s %12.*f %12.*f %s" % (key, digits, a, digits, b, ratio))


if __name__ == "__main__":
    main()
