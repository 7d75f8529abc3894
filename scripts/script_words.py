#!/usr/bin/env python3
"""scripts/script_words.py: what the Python scripts do with the words they are given, as
scripts/script_output.sh does for the shell ones: -h or --help prints the script's usage (its opening text) and ends it with status 0; a word that
starts with "-" and is no option of the script, or a word beyond those it takes, is refused with one line and
status 2 before anything is done. Words are shown as the tools print names (support/include/support/printable.h).

  from script_words import check_words
  words = check_words("bench_table.py", __doc__, sys.argv[1:], options=(), most=2)

Run on its own it answers -h and --help with this text and refuses any other word.
"""
import sys


def printable(word):
    """The word with each control character as \\u001b and each byte that is no UTF-8 as \\xe9."""
    shown = []
    for c in word:
        point = ord(c)
        if 0xDC80 <= point <= 0xDCFF:  # a byte the system's decoding could not read
            shown.append("\\x%02x" % (point - 0xDC00))
        elif point < 0x20 or 0x7F <= point <= 0x9F or point in (0x2028, 0x2029):
            shown.append("\\u%04x" % point)
        else:
            shown.append(c)
    return "".join(shown)


def refuse(name, message):
    print(f"{name}: {message} ({name} --help tells more)", file=sys.stderr)
    sys.exit(2)


def check_words(name, usage, words, options=(), most=0):
    """The words, once -h and --help are answered and every word the script does not take is refused; options
    are the script's own (they count as words of its usage, most does not count them)."""
    if any(word in ("-h", "--help") for word in words):
        print(usage.strip("\n"))
        sys.exit(0)
    plain = 0
    for word in words:
        if word in options:
            continue
        if word.startswith("-") and word != "-":
            refuse(name, f"unknown option '{printable(word)}'")
        plain += 1
        if plain > most:
            refuse(name, f"unexpected word '{printable(word)}'")
    return words


if __name__ == "__main__":
    check_words("script_words.py", __doc__, sys.argv[1:])
