#!/usr/bin/env python3
"""What a published page says in kiro-status once it has settled, in headless Chromium:

    page_status.py [--chromium C] [--limit SECONDS] [--expect STATE] ADDRESS

prints the state, the frame hash (or -) and the words on one line; with --expect, exits 1 unless the state is
that one ("ready" is reached by a page that plays too, without a frame hash)."""
import argparse
import sys

from page_browser import PageBrowser


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("address")
    parser.add_argument("--chromium", default="chromium")
    parser.add_argument("--limit", type=float, default=60)
    parser.add_argument("--expect")
    arguments = parser.parse_args()
    with PageBrowser(arguments.chromium) as browser:
        got = browser.status(arguments.address, arguments.limit, paused="#t=" in arguments.address)
    print("%s %s %s" % (got["state"], got["hash"] or "-", got["text"]))
    return 0 if arguments.expect is None or got["state"] == arguments.expect else 1


if __name__ == "__main__":
    sys.exit(main())
