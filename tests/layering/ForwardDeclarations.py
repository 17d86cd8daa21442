#!/usr/bin/env python3
"""Fails when a library's public header forward-declares a class of the program
that the library cannot see: a class of a higher layer (or of a library it does
not link) kept by name, which an include probe does not catch.

Usage: ForwardDeclarations.py <source root> <own include folder> <include folders, ';'-separated>
"""
import os
import re
import sys

DEFINITION = re.compile(r'^(?:class|struct)\s+(\w+)(?:\s+final)?\s*(?::[^;{]*)?\{', re.MULTILINE)
FORWARD = re.compile(r'^(?:class|struct)\s+(\w+)\s*;', re.MULTILINE)
SKIPPED_FOLDERS = {'.git', 'tests', 'bench', 'fuzz', 'tools'}


def headers_under(folder):
    for parent, folders, files in os.walk(folder, followlinks=True):
        folders[:] = [f for f in folders if f not in SKIPPED_FOLDERS and not f.startswith('build')]
        for name in files:
            if name.endswith('.h'):
                yield os.path.join(parent, name)


def read(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        return f.read()


def main():
    root, own, visible = sys.argv[1], sys.argv[2], sys.argv[3].split(';')
    defined_in = {}
    for header in headers_under(root):
        for name in DEFINITION.findall(read(header)):
            defined_in.setdefault(name, set()).add(os.path.realpath(header))

    # Only the program's own include folders matter: a class it defines is
    # published in one of them (system folders hold none of its classes).
    include_root = os.path.dirname(own)
    seen = set()
    for folder in visible + [own]:
        if folder.startswith(include_root) and os.path.isdir(folder):
            seen.update(os.path.realpath(h) for h in headers_under(folder))

    faults = []
    for header in headers_under(own):
        for name in FORWARD.findall(read(header)):
            places = defined_in.get(name)
            if places and not places & seen:
                source = os.path.relpath(os.path.realpath(header), root)
                where = ', '.join(sorted(os.path.relpath(p, root) for p in places))
                faults.append(f'{source}: class {name} is defined in {where}, which this library cannot see')
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
