#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs into <folder>/<target>/ (scripts/fuzz.sh gives its
working corpus; without a folder, tests/fuzz/corpus/). The committed corpus keeps the inputs
that no seed here makes: those the fuzzer found, and files added by hand.

Usage: tests/fuzz/make_seeds.py [folder]

Each target reads its numbers from the end of its input, the last byte first (the fuzzer's
data provider does so), and its byte strings from the front. The seeds below lay their inputs
out that way, so that the fuzzer starts from documents and key scripts that reach the
interesting paths: long lines, Ctrl-Z at a block's end, 700 lines and more, tabs, line ends of
every kind (CR LF, LF, CR and mixed, also on a block's last byte), searches, printing with
printer faults and a missing order form.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# The line ends the file window and viewer targets give a document written with CR LF.
AS_IS, LF, CR, MIXED = 0, 1, 2, 3

# Key alphabet of fuzz_viewer, by name.
KEYS = ["down", "pgdn", "up", "pgup", "left", "right", "home", "end", "ctrlleft", "f3", "esc",
        "enter", "P", "p", "1", "2", "3", "Q", "q", "e", "a", "space", "E", "bs", "tab", "del",
        "ins", "f1", "ctrlright", "ctrlend", "x", "e-acute", "ctrl-y", "f3b", "downb", "rightb",
        "altc"]


def params(*values):
    """Numbers in the order the target reads them, laid out from the end."""
    return bytes(reversed(values))


def manual_text(lines):
    out = []
    for k in range(1, lines + 1):
        words = " ".join(["word"] * (k % 7))
        out.append(f"Line {k}\t{words}\tend".encode())
    return b"\r\n".join(out) + b"\r\n"


def odd_document():
    """Line ends and bytes that read differently if a reader gets them wrong."""
    return (b"first\r\n" + b"x" * 81 + b"\x1a" + b"y" * 10 + b"\r\n" +  # Ctrl-Z ends a block
            b"cr then q\rqnext\r\n" + b"lf\nalone\r\n" + b"\ttab\x00nul\r\n" +
            b"\x89\xcd high\x0d\x0a" + b"z" * 164 + b"\r\n" + b"last without end")


def line_end_document():
    """Every kind of line end, empty lines between two, and ends on a block's last byte."""
    return (b"lf\nonly\n" + b"cr\ronly\r" + b"crlf\r\n" + b"\r\r\n\n\n\r\r\n\r" +
            b"a" * 81 + b"\r\n" + b"b" * 81 + b"\rc" + b"d" * 81 + b"\n" + b"e" * 80 +
            b"\x1a\r\n" + b"f" * 163 + b"\r" + b"end\r")


def file_window_seeds():
    steps_walk = bytes([3, 0, 4, 0, 0x34, 0, 5, 0, 6, 0, 8, 0, 0x37, 0, 9, 0, 10, 0,
                        12, 0x40, 0x2c, 0x90, 11, 0, 2, 0, 4, 0, 15, 0])
    half = len(steps_walk) // 2
    seeds = {
        # 30 lines with tabs, standard window, walk the keys.
        "walk": steps_walk + manual_text(30) + params(0, 0, 0, AS_IS, half),
        # 12 lines repeated 64 times: 768 lines, past the table.
        "long": steps_walk + manual_text(12) + params(0, 0, 63, AS_IS, half),
        # The odd document in a small window with the filter on.
        "odd": steps_walk + odd_document() + params(1, 40 - 3, 5 - 1, 1, 0, AS_IS, half),
        # A document shorter than the window, then End and PgDn.
        "short": bytes([10, 0, 4, 0, 3, 0]) + b"one\r\ntwo\r\n" + params(0, 0, 0, AS_IS, 3),
        # The walk over LF, CR and mixed line ends, and past the table with LF ends.
        "walk_lf": steps_walk + manual_text(30) + params(0, 0, 0, LF, half),
        "walk_cr": steps_walk + manual_text(30) + params(0, 0, 0, CR, half),
        "walk_mixed": steps_walk + manual_text(30) + params(0, 0, 0, MIXED, half),
        "long_lf": steps_walk + manual_text(12) + params(0, 0, 63, LF, half),
        # Line ends of every kind as they stand, repeated 8 times, in a window of 3 rows.
        "line_ends": steps_walk + line_end_document() + params(1, 78 - 3, 3 - 1, 0, 7, AS_IS,
                                                               half),
    }
    return seeds


def viewer_keys(*names):
    return bytes(KEYS.index(n) | (0x80 if after else 0)
                 for n, after in ((n.rstrip("!"), n.endswith("!")) for n in names))


def viewer_seeds():
    search = viewer_keys("f3", "e", "enter", "f3", "enter", "down", "down", "end", "f3", "a",
                         "a", "enter", "home", "right", "right", "ctrlleft", "esc")
    print_fault = viewer_keys("pgdn", "P", "1", "x!", "esc!")
    no_order = viewer_keys("p", "2", "x!", "down", "esc")
    quit_print = viewer_keys("P", "1", "Q", "q", "esc")
    last_line = viewer_keys("end", "f3", "x", "x", "enter", "x!", "esc!")
    short_keys = viewer_keys("end", "f3", "a", "enter", "down", "pgdn", "esc")
    manual = manual_text(80)
    # flags: 1 order form, 2 order form is the manual, 4 fault, 8 out of paper, 0x40 geometry.
    # After the flags: fault times, fault line (two bytes), repeats, line ends, [geometry].
    return {
        "search": search + manual + params(1 | 2, 0, 0, 0, 0, AS_IS, len(search)),
        "printer_fault": print_fault + manual + params(1 | 2 | 4 | 8, 0, 0, 40, 0, AS_IS,
                                                       len(print_fault)),
        "missing_order_form": no_order + manual_text(5) + params(0, 0, 0, 0, 0, AS_IS,
                                                                 len(no_order)),
        "quit_printing": quit_print + odd_document() + params(1 | 2, 0, 0, 0, 3, AS_IS,
                                                              len(quit_print)),
        # A window of one row on line 699 of 768 lines, searching for a text that is nowhere.
        "last_line_search": last_line + manual_text(12) + params(0x40, 0, 0, 0, 63, AS_IS, 78 - 3,
                                                                0, 0, len(last_line)),
        # A document shorter than the window: End, a search that leaves the file inside it, Down.
        "short_document": short_keys + b"alpha\r\nbeta\r\ngamma\r\n" + params(
            0, 0, 0, 0, 0, AS_IS, len(short_keys)),
        # 0x40: a window of 20 by 6 with the filter on.
        "narrow_window": search + odd_document() + params(0x40, 0, 0, 0, 1, AS_IS, 20 - 3, 6 - 1,
                                                          1, len(search)),
        # The search and the printing over LF, CR and mixed line ends.
        "search_lf": search + manual + params(1 | 2, 0, 0, 0, 0, LF, len(search)),
        "search_cr": search + manual + params(1 | 2, 0, 0, 0, 0, CR, len(search)),
        "printer_fault_mixed": print_fault + manual + params(1 | 2 | 4 | 8, 0, 0, 40, 0, MIXED,
                                                             len(print_fault)),
        "quit_printing_line_ends": quit_print + line_end_document() + params(
            1 | 2, 0, 0, 0, 3, AS_IS, len(quit_print)),
    }


def decoder_seeds():
    return {
        "keys": b"\x1b[A\x1bOP\x1b[5~abc\x1b[1;5D\xc3\xa9\x1b[<0;1;1M" + bytes(range(0, 64, 3)),
        "latin1": b"\xe9\x1b\x1b[2$\x1bOd" + bytes(range(200, 256, 4)) + b"\x01",
    }


def read_block_operations(*operations):
    """The operations' bytes of fuzz_file_read_block, and how many there are: the operations
    read their numbers from the end of these bytes, the first operation's first, and take
    three bytes each (what is left over reads as 0, a block read)."""
    values = [value for operation in operations for value in operation]
    return len(operations), bytes(3 * len(operations) - len(values)) + bytes(reversed(values))


def read_block_seeds():
    read, at_end = (0,), (2,)
    # Reads with a buffer of 1 byte (every line end falls on a block's last byte), then of 3.
    count, operations = read_block_operations((5, 1), read, read, read, read, at_end, read, read,
                                              (5, 3), read, read, read, read)
    return {
        "lines": params(0, 40) + odd_document() + bytes([5, 1, 2, 3, 0, 4, 0, 6, 0]),
        "crs": b"\r\r\n\r" + b"a" * 82 + b"\r\x1a" + params(3, 20),
        "line_ends": operations + line_end_document() + params(0, count),
    }


def line_preparation_seeds():
    return {
        "tabs": b"a\tb\t\tc" + bytes(range(0, 40)) + params(1, 7, 1, 0),
        "high": bytes(range(128, 256, 5)) + b"\t\x00\t" + params(0, 3, 0, 0),
        # 2,560 times seven letters and a tab at width 8: 20,480 characters expanded, where
        # room for every tab at full width would pass 32,767.
        "long_tabbed_line": b"abcdefg\t" * 5 + params(1, 7, 0, 1, 0xFF),
    }


def main():
    targets = {
        "fuzz_file_window": file_window_seeds(),
        "fuzz_viewer": viewer_seeds(),
        "fuzz_key_decoder": decoder_seeds(),
        "fuzz_file_read_block": read_block_seeds(),
        "fuzz_line_preparation": line_preparation_seeds(),
    }
    top = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "corpus")
    for target, seeds in targets.items():
        folder = os.path.join(top, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
