#!/usr/bin/env python3
"""Checks every #include of the source folders against the layer table of
docs/ARCHITECTURE.md.

    include_check.py ROOT

The table's rows name a folder (`platform/`) and, in the column "May
include", what code in that folder may include from other folders: a folder
(`crypto/`: any header in it) or one header (`stub/stub_image.h`: that
header alone); "—" for nothing. Includes within the own folder are always
allowed. An include is read as a path from ROOT when its first part is one
of the table's folders, else relative to the including file; one that
names no file of a table folder (a system or generated header) is not
checked. Exits 1 and names every include the table does not allow, and
when the table is missing or names a folder that does not exist.
"""

import os
import re
import sys

SOURCE_ENDINGS = (".h", ".hpp", ".c", ".cpp", ".cc", ".inc", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ALLOWED_COLUMN = "May include"


def read_table(architecture_text):
    """{folder: set of allowed folders and header paths} from the first
    Markdown table with the columns "Folder" and "May include"."""
    lines = architecture_text.splitlines()
    for start, line in enumerate(lines):
        cells = split_row(line)
        if cells and "Folder" in cells and ALLOWED_COLUMN in cells:
            folder_at, allowed_at = cells.index("Folder"), cells.index(ALLOWED_COLUMN)
            break
    else:
        return None
    table = {}
    for line in lines[start + 2:]:
        cells = split_row(line)
        if cells is None:
            break
        folders = names_in(cells[folder_at])
        if len(folders) != 1:
            continue
        table[folders[0]] = set(names_in(cells[allowed_at]))
    return table


def split_row(line):
    line = line.strip()
    if not line.startswith("|"):
        return None
    return [cell.strip() for cell in line.strip("|").split("|")]


def names_in(cell):
    """The names in backticks of a cell, folders without their final "/"."""
    return [name.rstrip("/") for name in re.findall(r"`([^`]+)`", cell)]


def folder_of(path):
    return path.split("/", 1)[0]


def included_path(root, including, name, folders):
    """The included file as a path from ROOT with "/" separators, or None
    when it is no file of a table folder."""
    if folder_of(name) in folders and "/" in name:
        candidate = name
    else:
        candidate = os.path.normpath(os.path.join(os.path.dirname(including), name)).replace(os.sep, "/")
    if folder_of(candidate) not in folders or not os.path.isfile(os.path.join(root, candidate)):
        return None
    return candidate


def is_allowed(source_folder, target, allowed):
    target_folder = folder_of(target)
    return target_folder == source_folder or target_folder in allowed or target in allowed


def faults_in(root):
    try:
        with open(os.path.join(root, "docs", "ARCHITECTURE.md"), encoding="utf-8") as f:
            table = read_table(f.read())
    except OSError as error:
        return ["docs/ARCHITECTURE.md: %s" % error]
    if not table:
        return ['docs/ARCHITECTURE.md: no layer table with the columns "Folder" and "%s"' % ALLOWED_COLUMN]
    faults = []
    for folder in sorted(table):
        if not os.path.isdir(os.path.join(root, folder)):
            faults.append("docs/ARCHITECTURE.md: the table names %s/, which does not exist" % folder)
    for folder in sorted(table):
        for top, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for file_name in sorted(files):
                if file_name.endswith(SOURCE_ENDINGS):
                    path = os.path.relpath(os.path.join(top, file_name), root).replace(os.sep, "/")
                    faults.extend(faults_in_file(root, path, folder, table))
    return faults


def faults_in_file(root, path, folder, table):
    faults = []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = included_path(root, path, match.group(1), table)
            if target is not None and not is_allowed(folder, target, table[folder]):
                faults.append("%s:%d includes %s, which the layer table does not allow %s/ to include"
                              % (path, number, target, folder))
    return faults


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    faults = faults_in(os.path.abspath(argv[1]))
    for fault in faults:
        print(fault)
    if faults:
        print("%d fault(s) against docs/ARCHITECTURE.md's layer table" % len(faults))
        return 1
    print("every include of the source folders is one the layer table allows")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
