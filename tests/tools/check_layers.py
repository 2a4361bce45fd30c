#!/usr/bin/env python3
"""The layers hold: every #include of the program's own headers in src/ follows the table
of allowed folder edges in docs/architecture.md, the kit is entered by its public header
alone, no two files include each other round a circle, and the programs without a window
link no window, X11 or sound library.

    check_layers.py SOURCE_ROOT [PROGRAM ...]

SOURCE_ROOT is the project's folder; each PROGRAM is a built program that must link none
of those libraries (`ldd` tells). Exit status 0 when all holds; otherwise every broken
rule is printed, one a line.
"""
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/([^"]+)"', re.MULTILINE)
# Libraries a program without a window must not need.
WINDOW_LIBRARIES = re.compile(r"lib(SDL2|X11|xcb|asound|pulse|sndio|GL|EGL|wayland)", re.IGNORECASE)


def allowed_edges(architecture):
    """{folder: set of folders it may include}, from the table headed '| folder | may include |'."""
    edges = {}
    in_table = False
    for line in open(architecture, encoding="utf-8"):
        cells = [c.strip() for c in line.strip().strip("|").split("|")] if line.startswith("|") else None
        if cells is None:
            in_table = False
            continue
        if cells[:2] == ["folder", "may include"]:
            in_table = True
            continue
        if not in_table or set(cells[0]) <= set("-: "):
            continue
        folder = cells[0].strip("`")
        targets = {t.strip().strip("`") for t in cells[1].split(",")} - {"", "nothing"}
        edges[folder] = targets
    return edges


def sources(src):
    for folder, _, names in os.walk(src):
        for name in names:
            if name.endswith((".h", ".cpp")):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, src).replace(os.sep, "/"), path


def check_includes(src, edges):
    problems = []
    graph = {}
    for relative, path in sources(src):
        folder = relative.split("/")[0]
        if folder not in edges:
            problems.append(f"{relative}: folder {folder}/ is not in the table of docs/architecture.md")
            continue
        text = open(path, encoding="utf-8", errors="replace").read()
        included = []
        for match in INCLUDE.finditer(text):
            target_folder, target = match.group(1), match.group(2)
            header = f"{target_folder}/{target}"
            line = text.count("\n", 0, match.start()) + 1
            if target_folder != folder and target_folder not in edges.get(folder, set()):
                problems.append(f"{relative}:{line}: {folder}/ may not include {header}")
            if target_folder == "kit" and folder != "kit" and target != "kit.h":
                problems.append(f"{relative}:{line}: {header} is the kit's own; the way in is kit/kit.h")
            if os.path.exists(os.path.join(src, header)):
                included.append(header)
        graph[relative] = included
    return problems, graph


def find_circle(graph):
    """One circle of includes (a list of files), or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in graph.get(node, []):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def check_folder_circles(graph):
    """The folders' own graph, from the files' includes: a circle of folders is as bad."""
    folders = {}
    for node, targets in graph.items():
        here = node.split("/")[0]
        for target in targets:
            there = target.split("/")[0]
            if there != here:
                folders.setdefault(here, set()).add(there)
    circle = find_circle({k: sorted(v) for k, v in folders.items()})
    return [] if circle is None else ["folders include each other round a circle: " + " -> ".join(circle)]


def check_programs(programs):
    problems = []
    for program in programs:
        listed = subprocess.run(["ldd", program], capture_output=True, text=True)
        if listed.returncode != 0:
            problems.append(f"ldd {program} failed: {listed.stderr.strip()}")
            continue
        for line in listed.stdout.splitlines():
            if WINDOW_LIBRARIES.search(line):
                problems.append(f"{os.path.basename(program)} links {line.split()[0]}")
    return problems


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    edges = allowed_edges(os.path.join(root, "docs", "architecture.md"))
    if not edges:
        sys.exit("docs/architecture.md has no table of allowed folder edges")
    problems, graph = check_includes(os.path.join(root, "src"), edges)
    circle = find_circle(graph)
    if circle:
        problems.append("files include each other round a circle: " + " -> ".join(circle))
    problems += check_folder_circles(graph)
    problems += check_programs(sys.argv[2:])
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"{len(graph)} files of {len(edges)} folders keep to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
