#!/usr/bin/env python3
"""Fails when the project's includes go round in a circle: between units (a header and its source
file count as one unit) or between folders, where a folder inside another may use it and be used by it
(platform/gui/forms is part of the form reader of platform/gui). Every include then points down or
sideways. Run from anywhere; it reads the files git knows."""

import collections
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def unit(path):
    return os.path.splitext(path)[0]


def include_graph(root):
    files = subprocess.run(["git", "-C", root, "ls-files", "*.h", "*.cpp"], capture_output=True, text=True,
                           check=True).stdout.split()
    known = {unit(f) for f in files}
    graph = collections.defaultdict(set)
    for name in files:
        with open(os.path.join(root, name), encoding="utf-8", errors="replace") as source:
            for included in INCLUDE.findall(source.read()):
                target = unit(included)
                if target in known and target != unit(name):
                    graph[unit(name)].add(target)
    return graph


def cycle(graph):
    """One circle of the graph as a list of nodes, or None."""
    state = {}
    for start in list(graph):
        if start in state:
            continue
        path = [start]
        stack = [iter(sorted(graph[start]))]
        state[start] = "open"
        while stack:
            following = next(stack[-1], None)
            if following is None:
                state[path.pop()] = "done"
                stack.pop()
            elif state.get(following) == "open":
                return path[path.index(following):] + [following]
            elif following not in state:
                state[following] = "open"
                path.append(following)
                stack.append(iter(sorted(graph[following])))
    return None


def folder_graph(graph):
    folders = collections.defaultdict(set)
    for source, targets in graph.items():
        for target in targets:
            a, b = os.path.dirname(source), os.path.dirname(target)
            nested = a == b or a.startswith(b + "/") or b.startswith(a + "/")
            if not nested:
                folders[a].add(b)
    return folders


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    units = include_graph(root)
    failed = False
    for what, graph in (("units", units), ("folders", folder_graph(units))):
        found = cycle(graph)
        if found:
            print(f"Include cycle between {what}: " + " -> ".join(found), file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
