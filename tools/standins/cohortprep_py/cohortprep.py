#!/usr/bin/env python3
"""Stand-in for the framework's cohort-preparation script, the second try of fullrun's first stage.

It prepares nothing. By default it says so and ends with status 1, so that a failed cohortprep run is
never followed by a run on a tree that nobody prepared. Tests set QUILLON_COHORTPREP_PY_SUCCEED to a
non-empty value to make it end with status 0 (still without writing anything).
"""
import os
import sys


def option_value(args, name):
    """The word after the last occurrence of name, or None."""
    value = None
    for position, word in enumerate(args[:-1]):
        if word == name:
            value = args[position + 1]
    return value


def main(args):
    missing = [name for name in ("-i", "-o") if option_value(args, name) is None]
    if missing:
        sys.stderr.write("cohortprep.py: error: the following arguments are required: %s\n" % ", ".join(missing))
        return 2
    if os.environ.get("QUILLON_COHORTPREP_PY_SUCCEED"):
        sys.stdout.write("cohortprep.py (stand-in): reporting success as the test asked; nothing was prepared\n")
        return 0
    sys.stderr.write("cohortprep.py (stand-in): the framework's cohort preparation is not installed; "
                     "nothing was prepared for '%s'\n" % option_value(args, "-i"))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
