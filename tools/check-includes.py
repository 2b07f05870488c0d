#!/usr/bin/env python3
"""Holds the engine's includes to the direction of its library links.

Every library's sources and the headers it owns may include only headers of the library itself
or of the libraries it links, directly or through others. The links and the sources come from
the build folder's mirel-libraries.txt (cmake/Mirel.cmake writes it when the build is
configured); a header belongs to the library that compiles the source of its name (Foo.h beside
Foo.cpp); a header without one belongs to no library: it is part of each library that includes
it, whose links its own includes must then follow.

Two kinds of reach are allowed:
  - an inversion port: a header that a README names on a line containing "inversion port"
    (in backticks, by its path in the checkout), which a higher library implements;
  - the known upward includes in tools/known-upward-includes.txt, one "file -> header" a line,
    which the layout work removes one by one.

Usage: check-includes.py <build folder> [--root <checkout>] [--list]
Exit status 1 on an upward include that is neither, or on a known one that no longer occurs
(remove it from the list). --list prints every upward include in the list's format.
"""
import argparse
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
PORT_LINE = re.compile(r"inversion port", re.IGNORECASE)
BACKTICKED = re.compile(r"`([^`\s]+\.h)`")
SOURCE_SUFFIXES = (".cpp", ".cc", ".cxx", ".c")
HEADER_SUFFIXES = (".h", ".hpp")
# Test code, benchmarks and tools sit above the engine and may include anything.
TOP_FOLDERS = ("tests/", "bench/", "tools/")


def read_manifest(path):
    libraries = {}
    with open(path, encoding="utf-8") as manifest:
        for line in manifest:
            line = line.rstrip("\n")
            if not line:
                continue
            fields = line.split("\t")
            if len(fields) != 3:
                raise ValueError(f"{path}: malformed line: {line!r}")
            name, sources, links = fields
            libraries[name] = (
                [s for s in sources.split(";") if s],
                [l for l in links.split(";") if l],
            )
    return libraries


def closure(libraries):
    # Every library reached through links, by a walk from each (link circles included).
    reach = {}
    for name in libraries:
        found, pending = set(), list(libraries[name][1])
        while pending:
            link = pending.pop()
            if link not in found:
                found.add(link)
                pending.extend(libraries.get(link, ((), ()))[1])
        reach[name] = found
    return reach


def resolve(root, including, included):
    target = os.path.normpath(included)
    if not os.path.exists(os.path.join(root, target)):
        target = os.path.normpath(os.path.join(os.path.dirname(including), included))
    return target


def includes_of(root, path, cache):
    if path not in cache:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            cache[path] = [resolve(root, path, i) for i in INCLUDE.findall(source.read())]
    return cache[path]


def header_owners(libraries, headers):
    by_stem = {}
    for name, (sources, _) in libraries.items():
        for source in sources:
            stem, suffix = os.path.splitext(source)
            if suffix in SOURCE_SUFFIXES + HEADER_SUFFIXES:
                by_stem.setdefault(stem, name)
    return {h: by_stem[os.path.splitext(h)[0]] for h in headers if os.path.splitext(h)[0] in by_stem}


def inversion_ports(root, files):
    ports = set()
    for path in files:
        if os.path.basename(path) != "README.md":
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as readme:
            for line in readme:
                if PORT_LINE.search(line):
                    ports.update(BACKTICKED.findall(line))
    return ports


def tracked_files(root):
    found = []
    for folder, subfolders, names in os.walk(root):
        relative = os.path.relpath(folder, root)
        subfolders[:] = [s for s in subfolders if not s.startswith(".") and not s.startswith("build")]
        for name in names:
            path = os.path.normpath(os.path.join(relative, name))
            found.append(path)
    return found


def upward_includes(root, libraries):
    files = tracked_files(root)
    headers = [f for f in files if f.endswith(HEADER_SUFFIXES)]
    header_set = set(headers)
    owners = header_owners(libraries, headers)
    reach = closure(libraries)
    ports = inversion_ports(root, files)
    cache = {}
    checked = {name for name, (sources, _) in libraries.items()
               if sources and not all(s.startswith(TOP_FOLDERS) for s in sources)}
    found = set()
    for name in checked:
        pending = [s for s in libraries[name][0] if s.endswith(SOURCE_SUFFIXES + HEADER_SUFFIXES)]
        pending += [h for h, owner in owners.items() if owner == name]
        seen = set(pending)
        while pending:
            path = pending.pop()
            for target in includes_of(root, path, cache):
                owner = owners.get(target)
                if owner is None:
                    # A header of no library is part of this one: its includes count as ours.
                    if target in header_set and target not in seen:
                        seen.add(target)
                        pending.append(target)
                    continue
                if owner == name or owner in reach[name] or target in ports:
                    continue
                found.add((path, target, name, owner))
    return found


def read_known(path):
    known = set()
    if not os.path.exists(path):
        return known
    with open(path, encoding="utf-8") as listing:
        for line in listing:
            line = line.split("#", 1)[0].strip()
            if line:
                source, _, header = line.partition(" -> ")
                known.add((source.strip(), header.strip()))
    return known


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--known", default=None)
    parser.add_argument("--list", action="store_true")
    args = parser.parse_args()
    manifest = os.path.join(args.build, "mirel-libraries.txt")
    try:
        libraries = read_manifest(manifest)
    except (OSError, ValueError) as error:
        print(f"check-includes: cannot read the library list: {error}", file=sys.stderr)
        return 2
    found = upward_includes(args.root, libraries)
    if args.list:
        for path, header, name, owner in sorted(found):
            print(f"{path} -> {header}  # {name} includes {owner}")
        return 0
    known = read_known(args.known or os.path.join(args.root, "tools", "known-upward-includes.txt"))
    pairs = {(path, header) for path, header, _, _ in found}
    failed = False
    for path, header, name, owner in sorted(found):
        if (path, header) not in known:
            print(f"{path}: includes {header} of {owner}, which {name} does not link", file=sys.stderr)
            failed = True
    for path, header in sorted(known - pairs):
        print(f"{path} -> {header}: no longer an upward include; remove it from the known list", file=sys.stderr)
        failed = True
    if not failed:
        print(f"check-includes: {len(libraries)} libraries, {len(found)} known upward includes, none new")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
