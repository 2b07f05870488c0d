#!/usr/bin/env python3
"""Holds the engine's calls to the direction of its library links.

An include that goes the right way can still hide a call that runs back up: a lower library
declares a function itself and leaves it to the program's link to find it in a library above.
For every static library of the build (lib<name>.a under the build folder) this lists the
symbols it needs (nm --undefined-only) and the symbols each library defines (nm --defined-only).
A needed symbol is an upward call when no library the needing one reaches through its links
(nor the library itself) defines it, while a library above it (one that reaches it) does.
The libraries and their links come from the build folder's mirel-libraries.txt, as for
tools/check-includes.py.

The global operators new and delete are not counted: the language lets a program replace them
(Runtime/Allocator does), and without that the C++ runtime's serve, so no library needs the one
above it to link.

The known upward calls in tools/known-upward-calls.txt ("library -> symbol" a line, the symbol
demangled) are allowed; each must have its reason in the README of the library's area.

Usage: check-link-direction.py <build folder> [--root <checkout>] [--known <file>] [--list]
Exit status 1 on an upward call not in the known list, or a known one that no longer occurs.
--list prints every upward call in the list's format.
"""
import argparse
import importlib.util
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
_entry = importlib.util.spec_from_file_location("check_includes", os.path.join(HERE, "check-includes.py"))
check_includes = importlib.util.module_from_spec(_entry)
_entry.loader.exec_module(check_includes)


# Mangled names of the replaceable global allocation and deallocation functions.
REPLACEABLE_PREFIXES = ("_Znw", "_Zna", "_Zdl", "_Zda")


def find_archives(build, names):
    wanted = {f"lib{name}.a": name for name in names}
    found = {}
    for folder, subfolders, files in os.walk(build):
        subfolders[:] = [s for s in subfolders if not s.startswith(".")]
        for file in files:
            name = wanted.get(file)
            if name is not None and name not in found:
                found[name] = os.path.join(folder, file)
    return found


def symbols(archive, kind):
    # Mangled names: exact to match; demangled only to print.
    result = subprocess.run(["nm", "--format=posix", kind, archive],
                            capture_output=True, text=True, check=False)
    if result.returncode != 0:
        raise OSError(f"nm {kind} {archive}: {result.stderr.strip()}")
    names = set()
    for line in result.stdout.splitlines():
        fields = line.split()
        # Archive member headers ("lib.a[obj.o]:") have a single field ending in ':'.
        if len(fields) >= 2 and not fields[0].endswith(":"):
            names.add(fields[0])
    return names


def demangle(names):
    if not names:
        return {}
    ordered = sorted(names)
    result = subprocess.run(["c++filt"], input="\n".join(ordered), capture_output=True,
                            text=True, check=False)
    lines = result.stdout.splitlines() if result.returncode == 0 else ordered
    if len(lines) != len(ordered):
        lines = ordered
    return dict(zip(ordered, lines))


def upward_calls(libraries, archives, defined=None, undefined=None):
    """(library, mangled symbol, defining libraries above) for each call that runs back up.

    defined/undefined map a library to its symbol sets; read from the archives when not given.
    """
    reach = check_includes.closure(libraries)
    if defined is None:
        defined = {name: symbols(path, "--defined-only") for name, path in archives.items()}
    if undefined is None:
        undefined = {name: symbols(path, "--undefined-only") for name, path in archives.items()}
    definers = {}
    for name, names in defined.items():
        for symbol in names:
            definers.setdefault(symbol, set()).add(name)
    checked = {name for name, (sources, _) in libraries.items()
               if sources and not all(s.startswith(check_includes.TOP_FOLDERS) for s in sources)}
    found = []
    for name in sorted(checked & set(undefined)):
        below = reach[name] | {name}
        for symbol in sorted(undefined[name]):
            where = definers.get(symbol, set())
            if not where or where & below or symbol.startswith(REPLACEABLE_PREFIXES):
                continue
            above = {other for other in where if name in reach.get(other, ())}
            if above:
                found.append((name, symbol, sorted(above)))
    return found


def read_known(path):
    known = set()
    if not os.path.exists(path):
        return known
    with open(path, encoding="utf-8") as listing:
        for line in listing:
            line = line.split("#", 1)[0].strip()
            if line:
                library, _, symbol = line.partition(" -> ")
                known.add((library.strip(), symbol.strip()))
    return known


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--root", default=os.path.dirname(HERE))
    parser.add_argument("--known", default=None)
    parser.add_argument("--list", action="store_true")
    args = parser.parse_args()
    try:
        libraries = check_includes.read_manifest(os.path.join(args.build, "mirel-libraries.txt"))
    except (OSError, ValueError) as error:
        print(f"check-link-direction: cannot read the library list: {error}", file=sys.stderr)
        return 2
    archives = find_archives(args.build, libraries)
    try:
        found = upward_calls(libraries, archives)
    except OSError as error:
        print(f"check-link-direction: {error}", file=sys.stderr)
        return 2
    readable = demangle({symbol for _, symbol, _ in found})
    calls = {(name, readable[symbol]): above for name, symbol, above in found}
    if args.list:
        for (name, symbol), above in sorted(calls.items()):
            print(f"{name} -> {symbol}  # defined only above, in {', '.join(above)}")
        return 0
    known = read_known(args.known or os.path.join(args.root, "tools", "known-upward-calls.txt"))
    failed = False
    for (name, symbol), above in sorted(calls.items()):
        if (name, symbol) not in known:
            print(f"{name}: calls {symbol}, defined only in {', '.join(above)} above it",
                  file=sys.stderr)
            failed = True
    for name, symbol in sorted(known - set(calls)):
        print(f"{name} -> {symbol}: no longer an upward call; remove it from the known list",
              file=sys.stderr)
        failed = True
    if not failed:
        print(f"check-link-direction: {len(archives)} libraries, {len(calls)} known upward calls, none new")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
