#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs into tests/fuzz/corpus/<target>/.

Each target reads its numbers from the end of its input, the last byte first (the fuzzer's
data provider does so), and its byte strings from the front. The seeds below lay their inputs
out that way, so that the fuzzer starts from documents and key scripts that reach the
interesting paths: long lines, Ctrl-Z at a block's end, 700 lines and more, tabs, searches,
printing with printer faults and a missing order form.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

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


def file_window_seeds():
    steps_walk = bytes([3, 0, 4, 0, 0x34, 0, 5, 0, 6, 0, 8, 0, 0x37, 0, 9, 0, 10, 0,
                        12, 0x40, 0x2c, 0x90, 11, 0, 2, 0, 4, 0, 15, 0])
    seeds = {
        # 30 lines with tabs, standard window, walk the keys.
        "walk": steps_walk + manual_text(30) + params(0, 0, 0, len(steps_walk) // 2),
        # 12 lines repeated 64 times: 768 lines, past the table.
        "long": steps_walk + manual_text(12) + params(0, 0, 63, len(steps_walk) // 2),
        # The odd document in a small window with the filter on.
        "odd": steps_walk + odd_document() + params(1, 40 - 3, 5 - 1, 1, 0,
                                                    len(steps_walk) // 2),
        # A document shorter than the window, then End and PgDn.
        "short": bytes([10, 0, 4, 0, 3, 0]) + b"one\r\ntwo\r\n" + params(0, 0, 0, 3),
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
    return {
        "search": search + manual + params(1 | 2, 0, 0, 0, 0, len(search)),
        "printer_fault": print_fault + manual + params(1 | 2 | 4 | 8, 0, 0, 40, 0, len(print_fault)),
        "missing_order_form": no_order + manual_text(5) + params(0, 0, 0, 0, 0, len(no_order)),
        "quit_printing": quit_print + odd_document() + params(1 | 2, 0, 0, 0, 3, len(quit_print)),
        # A window of one row on line 699 of 768 lines, searching for a text that is nowhere.
        "last_line_search": last_line + manual_text(12) + params(0x40, 0, 0, 0, 63, 78 - 3, 0, 0,
                                                                len(last_line)),
        # A document shorter than the window: End, a search that leaves the file inside it, Down.
        "short_document": short_keys + b"alpha\r\nbeta\r\ngamma\r\n" + params(
            0, 0, 0, 0, 0, len(short_keys)),
        # 0x40: a window of 20 by 6 with the filter on.
        "narrow_window": search + odd_document() + params(0x40, 0, 0, 0, 1, 20 - 3, 6 - 1, 1,
                                                          len(search)),
    }


def decoder_seeds():
    return {
        "keys": b"\x1b[A\x1bOP\x1b[5~abc\x1b[1;5D\xc3\xa9\x1b[<0;1;1M" + bytes(range(0, 64, 3)),
        "latin1": b"\xe9\x1b\x1b[2$\x1bOd" + bytes(range(200, 256, 4)) + b"\x01",
    }


def read_block_seeds():
    return {
        "lines": params(0, 40) + odd_document() + bytes([5, 1, 2, 3, 0, 4, 0, 6, 0]),
        "crs": b"\r\r\n\r" + b"a" * 82 + b"\r\x1a" + params(3, 20),
    }


def line_preparation_seeds():
    return {
        "tabs": b"a\tb\t\tc" + bytes(range(0, 40)) + params(1, 7, 1, 0),
        "high": bytes(range(128, 256, 5)) + b"\t\x00\t" + params(0, 3, 0, 0),
    }


def main():
    targets = {
        "fuzz_file_window": file_window_seeds(),
        "fuzz_viewer": viewer_seeds(),
        "fuzz_key_decoder": decoder_seeds(),
        "fuzz_file_read_block": read_block_seeds(),
        "fuzz_line_preparation": line_preparation_seeds(),
    }
    for target, seeds in targets.items():
        folder = os.path.join(HERE, "corpus", target)
        os.makedirs(folder, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
