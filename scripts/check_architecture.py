#!/usr/bin/python3
"""Compares docs/architecture.md with the tree it describes.

  - the target table against what CMake builds: each library and program
    outside the tests, benchmarks and fuzz folders has one row with its
    folder, kind and direct links (from `cmake --graphviz`);
  - every C++ source file is named in a CMakeLists.txt;
  - the naming table names every folder that holds C++ code, and the file
    names, the include rule and the "C" prefix follow it.

Usage: check_architecture.py SOURCE_DIR GRAPHVIZ_FILE
Every failure says which row or file to add or fix.
"""

import os
import re
import subprocess
import sys

DOC = "docs/architecture.md"
# Folders whose targets are checks of the code beside them, not part of it.
CHECK_PARTS = {"tests", "bench", "fuzz", "demo"}
KINDS = {"octagon": "static lib", "pentagon": "header-only", "egg": "program",
         "doubleoctagon": "shared lib"}
# Links every target has, left out of the table.
IMPLIED = {"kelvo_common"}
# Names built by CMake itself rather than linked by a CMakeLists.txt.
TOOLS = {"Qt6::moc", "Qt6::rcc", "Qt6::uic"}

problems = []


def fail(message):
    problems.append(message)


def tracked(*patterns):
    out = subprocess.run(["git", "ls-files", *patterns], capture_output=True, text=True,
                         check=True).stdout
    return out.split()


def declared_targets():
    """target -> folder of the CMakeLists.txt that declares it."""
    found = {}
    for listfile in tracked("*CMakeLists.txt"):
        folder = os.path.dirname(listfile)
        text = open(listfile, encoding="utf-8").read()
        for match in re.finditer(r"^\s*add_(?:library|executable)\(\s*([\w.+-]+)", text, re.M):
            found[match.group(1)] = folder
    return found


def graph(path):
    """name -> (shape, {direct link: private?}) from cmake --graphviz.

    The graph draws add_dependencies() as links too; a program is never
    linked, so an edge to one only says what is built first and is left out."""
    text = open(path, encoding="utf-8").read()
    nodes, shapes, links = {}, {}, {}
    for match in re.finditer(r'"(node\d+)" \[ label = "([^"]+)", shape = (\w+) \]', text):
        nodes[match.group(1)] = match.group(2)
        shapes[match.group(2)] = match.group(3)
    for match in re.finditer(r'"(node\d+)" -> "(node\d+)"([^\n]*)', text):
        source, target = nodes[match.group(1)], nodes[match.group(2)]
        if shapes[target] == "egg" or target in IMPLIED or target in TOOLS:
            continue
        links.setdefault(source, {})[target] = "dotted" in match.group(3)
    return {name: (shapes[name], links.get(name, {})) for name in shapes}


def section(text, title):
    start = text.index("## " + title)
    end = text.find("\n## ", start + 1)
    return text[start:end if end >= 0 else len(text)]


def table_rows(block):
    rows = []
    for line in block.splitlines():
        if line.startswith("| ") and not line.startswith("|---"):
            rows.append([cell.strip() for cell in line.strip().strip("|").split("|")])
    return rows[1:]  # the header


def ticked(cell):
    return re.findall(r"`([^`]+)`", cell)


def links_text(links, kind):
    if kind == "program":  # a program's links are all its own
        links = {name: False for name in links}

    def names(private):
        return ", ".join(f"`{name}`" for name in sorted(links, key=str.lower)
                         if links[name] == private)
    shown = names(False)
    if names(True):
        shown = (shown + "; " if shown else "") + "privately " + names(True)
    return shown or "nothing"


def row_text(folder, target, kind, links):
    return f"| `{folder}` | `{target}` | {kind} | {links_text(links, kind)} | WHAT IT IS |"


def check_targets(doc, targets, built):
    wanted = {}
    for target, folder in targets.items():
        parts = folder.split("/")
        if CHECK_PARTS & set(parts) or parts[0] == "tests" or target not in built:
            continue
        wanted[target] = folder
    seen = set()
    for row in table_rows(section(doc, "Targets")):
        if len(row) != 5:
            fail(f"{DOC}: target row with {len(row)} cells, not 5: | {' | '.join(row)} |")
            continue
        folder_cell, target_cell, kind_cell, links_cell, _ = row
        names = ticked(target_cell)
        if len(names) != 1:
            continue  # a row about a folder of checks, such as tests/
        target = names[0]
        folders = ticked(folder_cell)
        if target not in wanted:
            fail(f"{DOC}: the row of `{target}` names a target CMake does not build as a library "
                 "or program: remove the row, or fix its name")
            continue
        seen.add(target)
        folder = wanted[target]
        shape, links = built[target]
        kind = KINDS.get(shape, shape)
        if folders != [folder]:
            fail(f"{DOC}: the row of `{target}` gives the folder {folder_cell}; "
                 f"CMake declares it in `{folder}`")
        if not kind_cell.startswith(kind):
            fail(f"{DOC}: the row of `{target}` gives the kind \"{kind_cell}\"; "
                 f"CMake builds a {kind}: begin the cell with \"{kind}\"")
        named = set(ticked(links_cell))
        if named != set(links):
            missing = ", ".join(f"`{n}`" for n in sorted(set(links) - named, key=str.lower))
            extra = ", ".join(f"`{n}`" for n in sorted(named - set(links), key=str.lower))
            advice = []
            if missing:
                advice.append(f"add {missing}")
            if extra:
                advice.append(f"remove {extra}")
            fail(f"{DOC}: the Links of `{target}` differ from what its CMakeLists.txt links: "
                 f"{'; '.join(advice)}; the cell would read: {links_text(links, kind)}")
    for target in sorted(set(wanted) - seen):
        shape, links = built[target]
        fail(f"{DOC}: no row for `{target}`; add one to the target table:\n    "
             + row_text(wanted[target], target, KINDS.get(shape, shape), links))


def check_sources():
    lists = {os.path.dirname(f): open(f, encoding="utf-8").read()
             for f in tracked("*CMakeLists.txt")}
    for source in tracked("*.cpp", "*.c"):
        folder = os.path.dirname(source)
        while True:
            relative = os.path.relpath(source, folder or ".")
            text = lists.get(folder)
            if text and re.search(r"(^|[\s/(])" + re.escape(relative) + r"($|[\s)])", text, re.M):
                break
            if not folder:
                fail(f"{source}: named in no CMakeLists.txt; add it to its folder's list")
                break
            folder = os.path.dirname(folder)


def naming_sides(doc):
    block = section(doc, "Conventions")
    header = next(line for line in block.splitlines() if line.startswith("| | "))
    cells = [cell.strip() for cell in header.strip().strip("|").split("|")]
    return ticked(cells[1]), ticked(cells[2])


def side_of(path, device, window):
    best = None
    for side, folders in (("device", device), ("window", window)):
        for folder in folders:
            folder = folder.rstrip("/")
            if path == folder or path.startswith(folder + "/"):
                if best is None or len(folder) > len(best[1]):
                    best = (side, folder)
    return best[0] if best else None


def check_naming(doc):
    device, window = naming_sides(doc)
    code = tracked("*.cpp", "*.h")
    for folder in sorted({os.path.dirname(f) for f in code}):
        if side_of(folder, device, window) is None:
            fail(f"{DOC}: the naming table names no side for `{folder}`; add it (or a parent) "
                 "to one column of its header row")
    for source in code:
        side = side_of(source, device, window)
        name = os.path.basename(source)
        parts = source.split("/")
        in_checks = bool(CHECK_PARTS & set(parts[:-1])) or parts[0] == "tests"
        if side == "device" and not re.fullmatch(r"[a-z0-9_]+\.(cpp|h)", name):
            fail(f"{source}: a device-side file is named in snake_case")
        if side == "window" and not in_checks and name != "main.cpp" \
                and not re.fullmatch(r"[A-Z][A-Za-z0-9]*\.(cpp|h)", name):
            fail(f"{source}: a window-side file is named in PascalCase, after what it holds")
        if in_checks and name.endswith(".cpp") and "_test" not in name and \
                not re.fullmatch(r"[A-Za-z0-9_]+\.cpp", name):
            fail(f"{source}: an odd name for a file of checks")
        text = open(source, encoding="utf-8", errors="replace").read()
        for match in re.finditer(r'^#include <handheld/', text, re.M):
            fail(f"{source}: includes a handheld header in angle brackets; write "
                 "#include \"handheld/...\"")
        if parts[0] in ("desktop", "tests", "testing", "tools"):
            for match in re.finditer(r'^#include "(kelvo/[^"]+)"', text, re.M):
                fail(f"{source}: the desktop side includes kelvo headers in angle brackets: "
                     f"#include <{match.group(1)}>")
        # "C" marks the window side's classes; a widget declared in a header carries it.
        for match in re.finditer(r"^class (C[A-Z]\w*)\b[^;\n]*$", text, re.M):
            if side != "window":
                fail(f"{source}: `{match.group(1)}`: only window-side classes carry the C prefix")
        if source.endswith(".h") and side == "window":
            for match in re.finditer(
                    r"^class (\w+)\s*(?:final\s*)?:\s*public\s+(?:\w+::)?"
                    r"(Q(?:Widget|Dialog|PushButton|AbstractButton|LineEdit|TreeWidget|Frame|"
                    r"Label|ProgressBar)|CBDialog)\b", text, re.M):
                if not match.group(1).startswith("C"):
                    fail(f"{source}: the window class `{match.group(1)}` carries the C prefix")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    os.chdir(sys.argv[1])
    doc = open(DOC, encoding="utf-8").read()
    check_targets(doc, declared_targets(), graph(sys.argv[2]))
    check_sources()
    check_naming(doc)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"{len(problems)} difference(s) between {DOC} and the tree", file=sys.stderr)
        sys.exit(1)
    print(f"{DOC} agrees with the tree")


if __name__ == "__main__":
    main()
