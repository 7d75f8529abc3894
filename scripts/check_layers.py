#!/usr/bin/env python3
"""Checks that the exporter's folders stand on one another as exporter/README.md's table of layers says.

A file under exporter/ may include files of its own folder, of the folders below it and the root's headers
(engine_access.h, host_variant.h); an include of a folder above its own fails, named by file and line. Only
engine_access.h includes the engine's headers. Every folder of the exporter must have its row in the table.
Run by CI.

  scripts/check_layers.py              checks exporter/ of this checkout
  scripts/check_layers.py --root DIR   checks the exporter tree in DIR (with its README.md)
  scripts/check_layers.py --self-test  plants one wrong include at a time in copies of the tree and fails
                                       unless the check names each, and passes the unchanged copy
"""
import os
import re
import shutil
import sys
import tempfile

from script_words import printable

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXPORTER = os.path.join(REPO, "exporter")
ENGINE_DOOR = "engine_access.h"
SOURCE_ENDINGS = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp")

# A row of the README's table: | floor | `folder/` | what it holds | what it may include |
LAYER_ROW = re.compile(r"^\|\s*(\d+)\s*\|\s*`([A-Za-z0-9_]+)/`\s*\|")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def engine_folders():
    """The first path parts by which a file names an engine header: the engine's source folders and its
    public include folders."""
    engine = os.path.join(REPO, "engine")
    names = set()
    for base in (engine, os.path.join(engine, "include")):
        if os.path.isdir(base):
            names.update(n for n in os.listdir(base) if os.path.isdir(os.path.join(base, n)) and n != "include")
    return names


def read_layers(root):
    """The floor of every folder, from the README's table; problems as texts."""
    readme = os.path.join(root, "README.md")
    floors, problems = {}, []
    if not os.path.isfile(readme):
        return floors, [f"{readme}: missing: the table of layers is read from it"]
    with open(readme, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            row = LAYER_ROW.match(line)
            if not row:
                continue
            floor, folder = int(row.group(1)), row.group(2)
            if floor < 1 or folder in floors or floor in floors.values():
                problems.append(f"README.md:{number}: folder {folder} on floor {floor}: each folder once, each "
                                "floor from 1 up once (floor 0 is the root's headers)")
            floors[folder] = floor
    if not floors:
        problems.append("README.md: no row `| floor | `folder/` | ...` of the table of layers")
    return floors, problems


def floor_of(relative, floors):
    """The floor of a path inside the exporter: 0 for a file of the root, its folder's floor, or None for a
    folder the table does not place."""
    parts = relative.split("/")
    if len(parts) == 1:
        return 0
    return floors.get(parts[0])


def check(root):
    """Every broken rule of the tree at root, as 'file:line: text' (paths relative to root)."""
    floors, problems = read_layers(root)
    if not floors:
        return problems
    engine = engine_folders()
    for name in sorted(os.listdir(root)):
        if os.path.isdir(os.path.join(root, name)) and name not in floors:
            problems.append(f"{name}/: a folder of the exporter without its row in README.md's table of layers")
    for folder, _, files in sorted(os.walk(root)):
        for name in sorted(files):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root).replace(os.sep, "/")
            own = floor_of(relative, floors)
            if own is None:
                continue  # its folder was reported above
            with open(path, encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    found = INCLUDE.match(line)
                    if found:
                        problem = judge(relative, own, found.group(1), found.group(2), root, floors, engine)
                        if problem:
                            problems.append(f"{relative}:{number}: {problem}")
    return problems


def judge(relative, own, quote, included, root, floors, engine):
    """What is wrong with one include of the file at relative (floor own), or None."""
    parts = included.split("/")
    if parts[0] in engine and relative != ENGINE_DOOR:
        return f"includes the engine's {included} past {ENGINE_DOOR}, the exporter's one door to the engine"
    if quote != '"':
        return None
    # A quoted include is looked up beside the file first, then from the exporter's root.
    beside = os.path.normpath(os.path.join(os.path.dirname(relative), included)).replace(os.sep, "/")
    if not beside.startswith("..") and os.path.isfile(os.path.join(root, beside)):
        target = beside
    elif os.path.isfile(os.path.join(root, included)) or (len(parts) > 1 and parts[0] in floors):
        target = included
    else:
        return None  # a header of the platform or of the tests
    floor = floor_of(target, floors)
    if floor is None or floor <= own:
        return None
    mine = relative.split("/")[0] + "/" if "/" in relative else "the root"
    return f"includes {included} of {target.split('/')[0]}/ (floor {floor}), above {mine} (floor {own})"


# The self-test: each case plants one line into a copy of the tree and names the file and line that the
# check must report (the planted line is the file's second line).
PLANTED = [
    ("a scene header reaching up to the window", "scene/records.h", '#include "ui/toolbar.h"'),
    ("the state reaching up to the records", "state/export_context.h", '#include "scene/records.h"'),
    ("the preview reaching into a subfolder of ui", "preview/framing.cpp", '#include "ui/pages/page_state.h"'),
    ("a converter reaching up to a writer", "convert/mesh_convert.cpp", '#include "files/scene_file.h"'),
    ("a converter past the engine's door", "convert/material_convert.cpp", '#include "core/fixed.h"'),
    ("a root header including a folder", "host_variant.h", '#include "state/exporter_utility.h"'),
    ("an include found beside the file", "resources/resource.h", '#include "../plugin/dialogs.h"'),
]


def plant(copy, relative, line):
    path = os.path.join(copy, relative)
    with open(path, encoding="utf-8") as text:
        lines = text.read().split("\n")
    lines.insert(1, line)
    with open(path, "w", encoding="utf-8") as text:
        text.write("\n".join(lines))


def self_test():
    failures = []
    with tempfile.TemporaryDirectory() as temporary:
        def fresh_copy():
            copy = os.path.join(temporary, "exporter")
            shutil.rmtree(copy, ignore_errors=True)
            shutil.copytree(EXPORTER, copy)
            return copy

        clean = check(fresh_copy())
        if clean:
            failures.append("the unchanged tree fails: " + "; ".join(clean))
        for what, relative, line in PLANTED:
            copy = fresh_copy()
            plant(copy, relative, line)
            found = check(copy)
            if not any(problem.startswith(f"{relative}:2: ") for problem in found):
                failures.append(f"{what} ({line} in {relative}) is not reported: {found}")
            elif len(found) != 1:
                failures.append(f"{what}: more than the planted line is reported: {found}")
        copy = fresh_copy()
        os.mkdir(os.path.join(copy, "unplaced"))
        with open(os.path.join(copy, "unplaced", "thing.h"), "w", encoding="utf-8") as text:
            text.write('#pragma once\n#include "state/exporter_utility.h"\n')
        if not any(problem.startswith("unplaced/:") for problem in check(copy)):
            failures.append("a folder without its row in the table is not reported")
        copy = fresh_copy()
        plant(copy, "ui/toolbar.cpp", '#include "state/exporter_utility.h"')
        if check(copy):
            failures.append("a downward include (ui to state) is reported")
    for failure in failures:
        print("self-test: " + failure, file=sys.stderr)
    if failures:
        return 1
    print(f"self-test: {len(PLANTED) + 1} planted faults reported, the tree and a downward include pass")
    return 0


def main(arguments):
    if any(word in ("-h", "--help") for word in arguments):
        print(__doc__.strip("\n"))
        return 0
    if arguments == ["--self-test"]:
        return self_test()
    if len(arguments) == 2 and arguments[0] == "--root":
        root = arguments[1]
    elif not arguments:
        root = EXPORTER
    else:
        # The first word that cannot be read, or else the mix of the two ways to run.
        problem = "--self-test and --root DIR each go alone"
        at = 0
        while at < len(arguments):
            word = arguments[at]
            if word == "--root":
                if at + 1 == len(arguments):
                    problem = "option --root needs a folder"
                    break
                at += 2
            elif word == "--self-test":
                at += 1
            else:
                what = "unknown option" if word.startswith("-") and word != "-" else "unexpected word"
                problem = f"{what} '{printable(word)}'"
                break
        print(f"check_layers.py: {problem} (check_layers.py --help tells more)", file=sys.stderr)
        return 2
    problems = check(root)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"the layers of {os.path.join(root, 'README.md')} do not hold: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    floors, _ = read_layers(root)
    print("layers hold: " + " -> ".join(sorted(floors, key=floors.get)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
