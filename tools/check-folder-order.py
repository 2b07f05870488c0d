#!/usr/bin/env python3
"""Holds the top-level CMakeLists.txt's list of folders to the links of what they build.

Every folder named by an add_subdirectory line of the top-level list defines its libraries and
programs (mirel_add_library, add_library, add_executable) in its own CMakeLists.txt; what they link
(the DEPS of mirel_add_library, target_link_libraries) must be defined by the folder itself or by
a folder listed above it. A folder listed twice, or a library defined by two folders, is an error
too. The check reads the CMake files only (no build folder needed).

Usage: check-folder-order.py [--root <checkout>]
Exit status 1 on a folder listed before a folder it links, with each such link printed.
"""
import argparse
import os
import re
import sys

LIBRARY = re.compile(r'mirel_add_library\(\s*([\w-]+)(.*?)\)\s*$', re.S | re.M)
PLAIN = re.compile(r'\b(?:add_library|add_executable)\(\s*([\w-]+)')
LINKS = re.compile(r'target_link_libraries\(\s*([\w-]+)\s+(.*?)\)', re.S)
SUBDIR = re.compile(r'^\s*add_subdirectory\(([^)\s]+)\)', re.M)
MAPPED = re.compile(r'^- `([^`]+)`', re.M)
COMMENT = re.compile(r'#[^\n]*')


def read_folder(path):
    """The targets a folder's CMakeLists.txt defines, each with the names it links."""
    text = COMMENT.sub('', open(path).read())
    targets = {}
    for match in LIBRARY.finditer(text):
        deps = re.search(r'\bDEPS\b(.*)', match.group(2), re.S)
        targets[match.group(1)] = set(deps.group(1).split()) if deps else set()
    for match in PLAIN.finditer(text):
        targets.setdefault(match.group(1), set())
    for match in LINKS.finditer(text):
        if match.group(1) in targets:
            targets[match.group(1)] |= {w for w in match.group(2).split() if w not in ('PUBLIC', 'PRIVATE', 'INTERFACE')}
    return targets


def map_problems(path, folders):
    """Where the architecture page's folder lines differ from the build's list."""
    if not os.path.exists(path):
        return []
    mapped = MAPPED.findall(open(path, encoding='utf-8').read())
    problems = ['docs/ARCHITECTURE.md does not name %s' % f for f in folders if f not in mapped]
    problems += ['docs/ARCHITECTURE.md names %s, which the build does not list' % f for f in mapped if f not in folders]
    if not problems and mapped != folders:
        at = next(i for i, (m, f) in enumerate(zip(mapped, folders)) if m != f)
        problems.append('docs/ARCHITECTURE.md names %s where the build lists %s' % (mapped[at], folders[at]))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    top = COMMENT.sub('', open(os.path.join(root, 'CMakeLists.txt')).read())
    folders = [f for f in SUBDIR.findall(top) if f not in ('tests', 'bench')]
    problems = []
    position, owner, links = {}, {}, {}
    for index, folder in enumerate(folders):
        if folder in position:
            problems.append('%s is listed twice' % folder)
        position[folder] = index
        path = os.path.join(root, folder, 'CMakeLists.txt')
        if not os.path.exists(path):
            problems.append('%s has no CMakeLists.txt' % folder)
            continue
        for target, deps in read_folder(path).items():
            if target in owner:
                problems.append('%s is defined by %s and %s' % (target, owner[target], folder))
            owner[target] = folder
            links[target] = deps
    for target, deps in sorted(links.items()):
        folder = owner[target]
        for dep in sorted(deps):
            other = owner.get(dep)
            if other is not None and other != folder and position[other] > position[folder]:
                problems.append('%s (%s) links %s of %s, which is listed below it' % (folder, target, dep, other))
    problems += map_problems(os.path.join(root, 'docs', 'ARCHITECTURE.md'), folders)
    for problem in problems:
        print('check-folder-order: ' + problem)
    print('check-folder-order: %d folders, %d targets, %d problems' % (len(folders), len(owner), len(problems)))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
