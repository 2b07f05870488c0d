#!/usr/bin/env python3
"""tools/check-includes.py on small trees of its own: which includes it flags and which it lets pass."""
import importlib.util
import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "..", "tools", "check-includes.py")
loader_entry = importlib.util.spec_from_file_location("check_includes", SCRIPT)
check_includes = importlib.util.module_from_spec(loader_entry)
loader_entry.loader.exec_module(check_includes)


class Tree:
    """A checkout with two libraries, low (Low/) and high (High/, linking low), and a build folder."""

    def __init__(self, files, links_high_to_low=True, extra_manifest=""):
        self.dir = tempfile.TemporaryDirectory()
        self.root = os.path.join(self.dir.name, "src")
        self.build = os.path.join(self.dir.name, "out")
        os.makedirs(self.build)
        base = {"Low/Low.h": "", "Low/Low.cpp": '#include "Low/Low.h"\n',
                "Low/Inline.h": "", "High/High.h": '#include "Low/Low.h"\n',
                "High/High.cpp": '#include "High/High.h"\n'}
        base.update(files)
        for path, text in base.items():
            os.makedirs(os.path.join(self.root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(self.root, path), "w") as f:
                f.write(text)
        with open(os.path.join(self.build, "mirel-libraries.txt"), "w") as f:
            f.write("low\tLow/Low.cpp\t\n")
            f.write("high\tHigh/High.cpp\t" + ("low" if links_high_to_low else "") + "\n")
            f.write(extra_manifest)

    def run(self, known=""):
        known_path = os.path.join(self.dir.name, "known.txt")
        with open(known_path, "w") as f:
            f.write(known)
        argv = sys.argv
        sys.argv = ["check-includes.py", self.build, "--root", self.root, "--known", known_path]
        out, err = io.StringIO(), io.StringIO()
        try:
            with redirect_stdout(out), redirect_stderr(err):
                status = check_includes.main()
        finally:
            sys.argv = argv
        return status, err.getvalue()


class CheckIncludesTest(unittest.TestCase):
    def test_flags_only_includes_against_the_links(self):
        cases = [
            # (what, files, links high to low, expected status, expected text)
            ("downward include passes", {}, True, 0, ""),
            ("a low source reaching up fails", {"Low/Low.cpp": '#include "High/High.h"\n'}, True, 1,
             "Low/Low.cpp: includes High/High.h of high, which low does not link"),
            ("a low source's header reaching up fails",
             {"Low/Low.cpp": '#include "Low/Inline.h"\n', "Low/Inline.h": '#include "High/High.h"\n'}, True, 1,
             "Low/Inline.h: includes High/High.h of high, which low does not link"),
            ("a header of no library is part of each includer",
             {"High/High.cpp": '#include "Low/Inline.h"\n', "Low/Inline.h": '#include "High/High.h"\n'}, True, 0, ""),
            ("an owned header reaching up fails", {"Low/Low.h": '#include "High/High.h"\n'}, True, 1,
             "Low/Low.h: includes High/High.h of high"),
            ("a high library that does not link low fails", {}, False, 1,
             "High/High.h: includes Low/Low.h of low, which high does not link"),
            ("a relative include is resolved beside the file", {"Low/Low.cpp": '#include "../High/High.h"\n'}, True, 1,
             "Low/Low.cpp: includes High/High.h"),
            ("system and unknown headers pass", {"Low/Low.cpp": '#include <vector>\n#include "Nowhere/X.h"\n'}, True, 0, ""),
            ("an inversion port named in a README passes",
             {"Low/Low.cpp": '#include "High/High.h"\n', "High/README.md": "- Inversion port: `High/High.h`.\n"}, True, 0, ""),
        ]
        for what, files, linked, status, text in cases:
            with self.subTest(what):
                got_status, got_text = Tree(files, linked).run()
                self.assertEqual(got_status, status, got_text)
                self.assertIn(text, got_text)

    def test_known_list_allows_and_must_stay_current(self):
        tree = Tree({"Low/Low.cpp": '#include "High/High.h"\n'})
        self.assertEqual(tree.run("# a comment\nLow/Low.cpp -> High/High.h\n")[0], 0)
        status, text = Tree({}).run("Low/Low.cpp -> High/High.h\n")
        self.assertEqual(status, 1)
        self.assertIn("no longer an upward include", text)

    def test_libraries_on_a_link_circle_reach_everything_the_circle_links(self):
        # low and high link each other, high links base: low reaches base through high, in
        # whichever order the list names them.
        files = {"Base/Base.h": "", "Base/Base.cpp": "", "Low/Low.cpp": '#include "Base/Base.h"\n'}
        for lines in (["high\tHigh/High.cpp\tlow;base", "low\tLow/Low.cpp\thigh", "base\tBase/Base.cpp\t"],
                      ["low\tLow/Low.cpp\thigh", "high\tHigh/High.cpp\tlow;base", "base\tBase/Base.cpp\t"]):
            with self.subTest(first=lines[0].split("\t")[0]):
                circle = Tree(files)
                with open(os.path.join(circle.build, "mirel-libraries.txt"), "w") as f:
                    f.write("\n".join(lines) + "\n")
                self.assertEqual(circle.run(), (0, ""))
        status, text = Tree(files, extra_manifest="base\tBase/Base.cpp\t\n").run()
        self.assertEqual(status, 1)
        self.assertIn("Low/Low.cpp: includes Base/Base.h of base", text)

    def test_a_malformed_library_list_is_refused(self):
        status, text = Tree({}, extra_manifest="only one field\n").run()
        self.assertEqual(status, 2)
        self.assertIn("malformed line", text)


if __name__ == "__main__":
    unittest.main()
