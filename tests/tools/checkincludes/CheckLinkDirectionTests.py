#!/usr/bin/env python3
"""tools/check-link-direction.py: which needed symbols it calls upward, on small libraries of its own."""
import importlib.util
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout
from unittest import mock

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "..", "tools", "check-link-direction.py")
loader_entry = importlib.util.spec_from_file_location("check_link_direction", SCRIPT)
check_link_direction = importlib.util.module_from_spec(loader_entry)
loader_entry.loader.exec_module(check_link_direction)

# low <- middle <- high (each links the one before); side links nothing and nothing links it.
LINK_LIBRARIES = {
    "low": (["Low/Low.cpp"], []),
    "middle": (["Middle/Middle.cpp"], ["low"]),
    "high": (["High/High.cpp"], ["middle"]),
    "side": (["Side/Side.cpp"], []),
    "tests_low": (["tests/LowTests.cpp"], ["low"]),
}


class UpwardCallsTest(unittest.TestCase):
    CASES = [
        # (what, needing library, symbol, libraries defining it, upward?)
        ("defined by a library it links", "high", "_Z4downv", {"low"}, False),
        ("defined in the library itself", "middle", "_Z4selfv", {"middle"}, False),
        ("defined only above", "low", "_Z2upv", {"high"}, True),
        ("defined above and below alike", "middle", "_Z4bothv", {"low", "high"}, False),
        ("defined by an unrelated library only", "low", "_Z8sidewaysv", {"side"}, False),
        ("defined by no library (the system's)", "low", "memcpy", set(), False),
        ("operator new replaced above", "low", "_Znwm", {"high"}, False),
        ("operator delete replaced above", "low", "_ZdlPvm", {"middle"}, False),
        ("test code above the engine", "tests_low", "_Z2upv", {"high"}, False),
    ]

    def test_table(self):
        for what, needing, symbol, definers, upward in self.CASES:
            with self.subTest(what):
                defined = {name: set() for name in LINK_LIBRARIES}
                for name in definers:
                    defined.setdefault(name, set()).add(symbol)
                undefined = {name: set() for name in LINK_LIBRARIES}
                undefined[needing].add(symbol)
                found = check_link_direction.upward_calls(LINK_LIBRARIES, {}, defined, undefined)
                self.assertEqual([(needing, symbol, sorted(definers))] if upward else [], found)


@unittest.skipUnless(shutil.which("c++") and shutil.which("ar") and shutil.which("nm"), "needs c++, ar and nm")
class ArchivesTest(unittest.TestCase):
    """Real archives: a low library that calls a function only its user above defines."""

    def build(self, known=""):
        self.dir = tempfile.TemporaryDirectory()
        out = self.dir.name
        sources = {"low": "int Up(int);\nint Low(int v) { return Up(v) + 1; }\n",
                   "high": "int Low(int);\nint Up(int v) { return v * 2; }\nint High() { return Low(3); }\n"}
        for name, text in sources.items():
            folder = os.path.join(out, name)
            os.makedirs(folder)
            with open(os.path.join(folder, name + ".cpp"), "w") as f:
                f.write(text)
            subprocess.run(["c++", "-c", name + ".cpp", "-o", name + ".o"], cwd=folder, check=True)
            subprocess.run(["ar", "rcs", "lib" + name + ".a", name + ".o"], cwd=folder, check=True)
        with open(os.path.join(out, "mirel-libraries.txt"), "w") as f:
            f.write("low\tLow/low.cpp\t\nhigh\tHigh/high.cpp\tlow\n")
        known_path = os.path.join(out, "known.txt")
        with open(known_path, "w") as f:
            f.write(known)
        stdout, stderr = io.StringIO(), io.StringIO()
        argv = ["check-link-direction.py", out, "--known", known_path]
        with mock.patch.object(sys, "argv", argv), redirect_stdout(stdout), redirect_stderr(stderr):
            status = check_link_direction.main()
        self.dir.cleanup()
        return status, stdout.getvalue(), stderr.getvalue()

    def test_an_upward_call_fails_with_its_name(self):
        status, _, stderr = self.build()
        self.assertEqual(1, status)
        self.assertIn("low: calls Up(int), defined only in high above it", stderr)

    def test_a_known_upward_call_passes(self):
        status, stdout, _ = self.build(known="low -> Up(int)  # the reason is in the README\n")
        self.assertEqual(0, status, stdout)

    def test_a_known_call_that_is_gone_fails(self):
        status, _, stderr = self.build(known="low -> Up(int)\nlow -> Gone()\n")
        self.assertEqual(1, status)
        self.assertIn("low -> Gone(): no longer an upward call", stderr)


if __name__ == "__main__":
    unittest.main()
