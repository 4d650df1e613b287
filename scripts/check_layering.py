#!/usr/bin/env python3
"""Checks that the source tree keeps its layering, from the #include "..." lines alone.

Three rules:
  (a) No file includes another module's Private/ folder. A module is one engine folder
      (Source/Engine/<Folder>) or one game-side module (Source/ZorvTerrain, ...). Tests under
      Tests/<Module> (Tests/Engine/<Folder> for an engine folder) and benchmarks under
      bench/<Module> may include their own module's Private/; the benchmarks at bench/'s root
      use what the modules offer outside Private/, as the game does.
  (b) Inside a module with a floor table, a folder includes only itself and folders on lower
      floors; folders on one floor do not include each other (unless the module is in
      SAME_FLOOR_INCLUDES).
  (c) A module includes only itself and modules on lower floors.

Rule (a) looks at Source/, Tests/ and bench/, rules (b) and (c) at Source/. Run from anywhere:
    python3 scripts/check_layering.py
Exits 0 when the tree keeps every rule, 1 with one line per broken include otherwise.
"""

import os
import re
import sys

# --- The layering, as data -------------------------------------------------------------------

SCRIPTS = os.path.dirname(os.path.abspath(__file__))


def floors_file(name):
    """Floors kept in a text file beside this script: one floor a line, lowest first, folders
    separated by spaces, '#' starts a comment. A missing file means no folder floors."""
    try:
        with open(os.path.join(SCRIPTS, name), encoding="utf-8") as handle:
            lines = [line.split("#", 1)[0].split() for line in handle]
    except FileNotFoundError:
        return []
    return [line for line in lines if line]


# The modules, lowest floor first. A module may include modules on lower floors only.
MODULE_FLOORS = [
    ["Engine"],
    ["ZorvTerrain", "ZorvContent"],
    ["Zorvane"],
]

# The folders of each module, lowest floor first: a folder may include its own folder and
# folders on lower floors. An empty list means the module's folders are not layered (rule (a)
# and (c) still hold). Files at a module's root stand outside the folder floors.
FOLDER_FLOORS = {
    "Engine": [
        ["Core"],
        ["Object"],
        ["Asset", "Image", "Automation"],
        ["World"],
        ["Input", "Net", "Audio", "Online"],
        ["Physics"],
        ["Render"],
        ["Launch"],
    ],
    "ZorvTerrain": [],
    "ZorvContent": [],
    # The game module's floors are kept with its README line.
    "Zorvane": floors_file("zorvane_floors.txt"),
}

# Modules whose folders may also include the folders on their own floor; everywhere else folders
# on one floor stand beside each other and do not include one another.
SAME_FLOOR_INCLUDES = set()

# Include lines that break a rule today and are being mended elsewhere: (including file,
# included path), both as written from the repository root. Keep this empty.
ALLOWED = set()

# The module whose folders are modules of their own for rule (a).
FOLDER_MODULES = {"Engine"}
SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')

# --- The check -------------------------------------------------------------------------------


def floor_index(floors, name):
    for index, floor in enumerate(floors):
        if name in floor:
            return index
    return None


class Place:
    """Where a file stands: its module, its folder inside the module, its Private unit."""

    def __init__(self, module, folder, unit, private):
        self.module = module  # "Engine", "ZorvTerrain", ...
        self.folder = folder  # first folder below the module ("" at the module's root)
        self.unit = unit  # the module rule (a) speaks of: "Engine/Core", "ZorvTerrain"
        self.private = private  # inside the unit's Private/ folder


def place_in_source(parts):
    """parts: the path below Source/, split. None when it is in no known module."""
    if len(parts) < 2:
        return None
    module = parts[0]
    if floor_index(MODULE_FLOORS, module) is None and module not in FOLDER_FLOORS:
        return None
    rest = parts[1:]
    folder = rest[0] if len(rest) > 1 else ""
    if module in FOLDER_MODULES and folder:
        unit = module + "/" + folder
        below_unit = rest[1:-1]
    else:
        unit = module
        below_unit = rest[:-1]
    return Place(module, folder, unit, "Private" in below_unit)


def resolve(root, including_dir, spelled):
    """The included file as a path from the root, found as the compiler would; else the
    spelling read as a path below Source/."""
    for base in (including_dir, "Source", "Tests"):
        candidate = os.path.normpath(os.path.join(base, spelled))
        if not candidate.startswith("..") and os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return os.path.normpath(os.path.join("Source", spelled))


def test_unit(parts):
    """The unit a test file under Tests/ (or a benchmark under bench/) belongs to ("Engine/Core",
    "ZorvTerrain"), or None."""
    if len(parts) < 2:
        return None
    if parts[0] in FOLDER_MODULES and len(parts) >= 3:
        return parts[0] + "/" + parts[1]
    return parts[0]


def check_include(path, spelled, target, problems):
    parts = path.split(os.sep)
    target_parts = target.split(os.sep)
    if target_parts[0] != "Source":
        return  # test helpers and the like: no module of their own
    to = place_in_source(target_parts[1:])
    if to is None:
        return
    line = f'{path}: #include "{spelled}"'

    if parts[0] == "Source":
        origin = place_in_source(parts[1:])
        own_unit = origin.unit if origin else None
    else:
        origin = None
        own_unit = test_unit(parts[1:])

    # (a) another module's Private/ folder
    if to.private and own_unit != to.unit:
        problems.append(f"{line}\n    includes the Private/ folder of {to.unit}; "
                        f"use what the module offers outside Private/ (or move the header out).")
        return
    if origin is None:
        return

    # (c) module floors
    if origin.module != to.module:
        floor_problem(MODULE_FLOORS, "MODULE_FLOORS", "", origin.module, to.module, line, problems)
        return

    # (b) folder floors inside one module
    floors = FOLDER_FLOORS.get(origin.module) or []
    if floors and origin.folder and to.folder and origin.folder != to.folder:
        floor_problem(floors, "FOLDER_FLOORS", origin.module + "/", origin.folder, to.folder, line, problems,
                      origin.module in SAME_FLOOR_INCLUDES)


def floor_problem(floors, table, prefix, mine, theirs, line, problems, same_floor_ok=False):
    """Adds a problem when `mine` may not include `theirs` under `floors`."""
    mine_floor = floor_index(floors, mine)
    theirs_floor = floor_index(floors, theirs)
    if mine_floor is None or theirs_floor is None:
        missing = mine if mine_floor is None else theirs
        problems.append(f"{line}\n    {prefix}{missing} has no floor in {table}; add it.")
    elif theirs_floor > mine_floor or (theirs_floor == mine_floor and not same_floor_ok):
        where = "on the same floor as" if theirs_floor == mine_floor else "above"
        problems.append(f"{line}\n    {prefix}{theirs} stands {where} {prefix}{mine}; "
                        f"each includes only itself and the floors below it.")


def source_files(root, top):
    for directory, subdirs, files in os.walk(os.path.join(root, top)):
        subdirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_EXTENSIONS):
                yield os.path.relpath(os.path.join(directory, name), root)


def main():
    root = os.path.dirname(SCRIPTS)
    problems = []
    used_allowances = set()
    scanned = 0
    for top in ("Source", "Tests", "bench"):
        for path in source_files(root, top):
            scanned += 1
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as handle:
                for text in handle:
                    match = INCLUDE.match(text)
                    if not match:
                        continue
                    spelled = match.group(1)
                    target = resolve(root, os.path.dirname(path), spelled)
                    found = []
                    check_include(path, spelled, target, found)
                    if found and (path, spelled) in ALLOWED:
                        used_allowances.add((path, spelled))
                        continue
                    problems.extend(found)

    for path, spelled in sorted(ALLOWED - used_allowances):
        print(f"note: the allowance for {path} -> {spelled} is no longer needed; remove it.")
    if problems:
        print(f"Layering check failed: {len(problems)} include(s) break the layering.\n")
        for problem in problems:
            print(problem)
        return 1
    print(f"Layering check passed ({scanned} files).")
    return 0


if __name__ == "__main__":
    sys.exit(main())
