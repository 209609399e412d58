#!/usr/bin/env python3
"""Stand-in for the 3-D viewer: Velmora.py -i <image> -m <mask>.

It shows nothing. With QUILLON_STANDIN_LOG set it appends one line to that file: the tool name, then every
word of its argument vector (the script path first), separated by tabs, with a tab, line feed or backslash
inside a word written as \\t, \\n or \\\\. With QUILLON_STANDIN_FAIL naming "Velmora" it ends with status 1.
"""
import os
import sys


def escape(word):
    return word.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def main(argv):
    log = os.environ.get("QUILLON_STANDIN_LOG", "")
    if log:
        with open(log, "a", encoding="utf-8", errors="surrogateescape") as out:
            out.write("\t".join(escape(w) for w in ["Velmora"] + argv) + "\n")
    fail = [w.split("=", 1)[0] for w in os.environ.get("QUILLON_STANDIN_FAIL", "").split(",") if w]
    if "Velmora" in fail:
        return 1
    if "-i" not in argv or "-m" not in argv:
        sys.stderr.write("usage: Velmora.py -i <image> -m <mask>\n")
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
