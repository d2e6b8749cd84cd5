#!/usr/bin/env python3
"""Which room of src/ may include which: one table, checked on every include.

  check_layers.py check SRC_DIR    fails on an include that the table does not allow, on a room the
                                   table does not know, and on a table that closes a circle
  check_layers.py self-test        plants an upward include in a small tree and expects the failure

A room is a folder of src/core or src/gui (core/history, gui/fleet) or one of src/cli and src/app.
Includes name their layer ("core/history/history.h"), so the room of an include is its first two
path parts (one for cli). A room may always include itself.
"""

import os
import re
import sys
import tempfile

# Each room with the rooms it may include, lowest first. "core/*" stands for every room of core.
ALLOWED = {
    "core/app": [],
    "core/lang": ["core/app"],
    "core/options": ["core/app", "core/lang"],
    "core/params": ["core/app", "core/lang"],
    "core/tables": ["core/app", "core/lang"],
    "core/image": ["core/app", "core/lang", "core/params", "core/tables"],
    "core/edit": ["core/app", "core/lang", "core/tables", "core/image"],
    "core/map": ["core/app", "core/lang", "core/params", "core/tables", "core/image"],
    "core/connect": ["core/app", "core/lang", "core/params"],
    "core/twin": ["core/app", "core/params", "core/tables", "core/image", "core/map"],
    # The pure comparison of two configurations and its reports: knows nothing of histories.
    "core/diff": ["core/app", "core/lang", "core/params", "core/tables", "core/image", "core/map"],
    # The update owns what it sent (the deployment records); it never asks the history.
    "core/update": ["core/app", "core/lang", "core/params", "core/image", "core/diff"],
    "core/history": ["core/app", "core/lang", "core/params", "core/tables", "core/image", "core/diff",
                     "core/update"],
    "core/fleet": ["core/app", "core/lang", "core/params", "core/tables", "core/image", "core/map",
                   "core/connect", "core/twin", "core/diff", "core/update", "core/history"],
    "gui/widgets": ["core/*"],
    "gui/map": ["core/*", "gui/widgets"],
    "gui/options": ["core/*", "gui/widgets"],
    "gui/history": ["core/*", "gui/widgets"],
    "gui/params": ["core/*", "gui/widgets", "gui/history"],
    "gui/tables": ["core/*", "gui/widgets", "gui/history", "gui/map"],
    "gui/update": ["core/*", "gui/widgets", "gui/history"],
    "gui/fleet": ["core/*", "gui/widgets", "gui/history", "gui/update"],
    # The main window and the configuration dialogs sit above every other window.
    "gui/app": ["core/*", "gui/widgets", "gui/map", "gui/options", "gui/history", "gui/params", "gui/tables",
                "gui/update", "gui/fleet"],
    "cli": ["core/*"],
    "app": ["core/*", "gui/*"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def expand(allowed):
    rooms = set(allowed)
    out = {}
    for room, targets in allowed.items():
        names = set()
        for target in targets:
            if target.endswith("/*"):
                names |= {r for r in rooms if r.startswith(target[:-1])}
            else:
                names.add(target)
        out[room] = names
    return out


def circle(table):
    """A circle in the table as a list of rooms, or None."""
    state = {}

    def visit(room, path):
        state[room] = 1
        for target in sorted(table.get(room, ())):
            if target == room:
                continue
            if state.get(target) == 1:
                return path[path.index(target):] + [target] if target in path else path + [target]
            if target not in state:
                found = visit(target, path + [target])
                if found:
                    return found
        state[room] = 2
        return None

    for room in sorted(table):
        if room not in state:
            found = visit(room, [room])
            if found:
                return found
    return None


def room_of_file(rel):
    parts = rel.split("/")
    if parts[0] in ("core", "gui") and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return parts[0]


def room_of_include(target):
    parts = target.split("/")
    if parts[0] in ("core", "gui") and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    if parts[0] == "cli" and len(parts) > 1:
        return "cli"
    return None  # a file's own neighbour ("support.h"), a generated file


def check(src_dir, allowed=ALLOWED):
    table = expand(allowed)
    problems = []
    found = circle(table)
    if found:
        problems.append("the table closes a circle: " + " -> ".join(found))
    for folder, _, files in os.walk(src_dir):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src_dir).replace(os.sep, "/")
            room = room_of_file(rel)
            if room not in table:
                problems.append(f"{rel}: room {room} is not in the table of layers (scripts/check_layers.py)")
                continue
            with open(path, encoding="utf-8") as text:
                source = text.read()
            for match in INCLUDE.finditer(source):
                line = source.count("\n", 0, match.start()) + 1
                target = match.group(1)
                if "/" in target and target.split("/")[0] not in ("core", "gui", "cli"):
                    problems.append(f"{rel}:{line}: include \"{target}\" does not name its layer (core/, gui/ or cli/)")
                    continue
                into = room_of_include(target)
                if into is None or into == room:
                    continue
                if into not in table[room]:
                    problems.append(f"{rel}:{line}: {room} may not include {into} (\"{target}\")")
    return problems


def self_test():
    with tempfile.TemporaryDirectory() as root:
        def put(rel, text):
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as out:
                out.write(text)

        put("core/app/a.h", "#pragma once\n")
        put("core/history/h.h", '#include "core/app/a.h"\n#include "core/history/x.h"\n')
        put("core/update/u.cpp", '#include "core/update/u.h"\n')
        if check(root):
            print("self-test: a tree that keeps the table was refused:", check(root))
            return 1
        put("core/update/u.cpp", '#include "core/history/h.h"\n')
        planted = check(root)
        if not any("core/update may not include core/history" in p for p in planted):
            print("self-test: an upward include was not found:", planted)
            return 1
        put("core/update/u.cpp", '#include "history/h.h"\n')
        if not any("does not name its layer" in p for p in check(root)):
            print("self-test: an include without its layer was not found")
            return 1
        put("core/update/u.cpp", "\n")
        put("core/newroom/n.h", "\n")
        if not any("not in the table" in p for p in check(root)):
            print("self-test: an unknown room was not found")
            return 1
        looped = dict(ALLOWED)
        looped["core/app"] = ["core/fleet"]
        if not circle(expand(looped)):
            print("self-test: a circle in the table was not found")
            return 1
    print("self-test passed")
    return 0


def main(argv):
    if len(argv) == 2 and argv[1] == "self-test":
        return self_test()
    if len(argv) == 3 and argv[1] == "check":
        problems = check(argv[2])
        for problem in problems:
            print(problem)
        if problems:
            print(f"{len(problems)} include(s) against the layers")
            return 1
        print("every include keeps the layers")
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
