#!/usr/bin/env python3
"""tools/check-folder-order.py on small checkouts of its own: which top-level lists it refuses."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "..", "tools", "check-folder-order.py")

LOW = "mirel_add_library(mirel_low\n  SOURCES Low.cpp\n  DEPS mirel_logging)\n"
HIGH = "mirel_add_library(mirel_high SOURCES High.cpp DEPS mirel_low)\nadd_executable(high-tool Main.cpp)\ntarget_link_libraries(high-tool PRIVATE mirel_high)\n"

MAP = "# Map\n\nText that mentions `Other` in passing.\n\n- `%s` below\n- `%s` above\n"


def run(folders, files):
    with tempfile.TemporaryDirectory() as root:
        top = "".join("add_subdirectory(%s)\n" % f for f in folders) + "add_subdirectory(tests)\n"
        with open(os.path.join(root, "CMakeLists.txt"), "w") as out:
            out.write("# add_subdirectory(Commented/Out)\n" + top)
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as out:
                out.write(text)
        result = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
        return result.returncode, result.stdout


class FolderOrderTest(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("in link order", ["Low", "High"], {"Low/CMakeLists.txt": LOW, "High/CMakeLists.txt": HIGH}, 0, None),
            ("a library listed above what it links", ["High", "Low"], {"Low/CMakeLists.txt": LOW, "High/CMakeLists.txt": HIGH}, 1,
             "High (mirel_high) links mirel_low of Low, which is listed below it"),
            ("a program listed above what it links", ["Tool", "High", "Low"],
             {"Low/CMakeLists.txt": LOW, "High/CMakeLists.txt": "mirel_add_library(mirel_high SOURCES High.cpp DEPS mirel_low)\n",
              "Tool/CMakeLists.txt": "add_executable(tool Main.cpp)\ntarget_link_libraries(tool PRIVATE mirel_high)\n"}, 1,
             "Tool (tool) links mirel_high of High"),
            ("a link in a comment counts for nothing", ["High", "Low"],
             {"Low/CMakeLists.txt": LOW, "High/CMakeLists.txt": "# DEPS mirel_low\nmirel_add_library(mirel_high SOURCES High.cpp)\n"}, 0, None),
            ("a folder listed twice", ["Low", "Low"], {"Low/CMakeLists.txt": "add_library(plain STATIC a.cpp)\n"}, 1, "Low is listed twice"),
            ("a target defined by two folders", ["Low", "Other"], {"Low/CMakeLists.txt": LOW, "Other/CMakeLists.txt": LOW}, 1,
             "mirel_low is defined by Low and Other"),
            ("a folder without its CMakeLists.txt", ["Missing"], {}, 1, "Missing has no CMakeLists.txt"),
            ("the architecture page in the build's order", ["Low", "High"],
             {"Low/CMakeLists.txt": LOW, "High/CMakeLists.txt": HIGH, "docs/ARCHITECTURE.md": MAP % ("Low", "High")}, 0, None),
            ("the architecture page in another order", ["Low", "High"],
             {"Low/CMakeLists.txt": LOW, "High/CMakeLists.txt": HIGH, "docs/ARCHITECTURE.md": MAP % ("High", "Low")}, 1,
             "docs/ARCHITECTURE.md names High where the build lists Low"),
            ("a folder missing from the architecture page", ["Low", "High"],
             {"Low/CMakeLists.txt": LOW, "High/CMakeLists.txt": HIGH, "docs/ARCHITECTURE.md": "- `Low` the low one\n"}, 1,
             "docs/ARCHITECTURE.md does not name High"),
            ("a folder the build does not list", ["Low"],
             {"Low/CMakeLists.txt": LOW, "docs/ARCHITECTURE.md": MAP % ("Low", "Gone")}, 1,
             "docs/ARCHITECTURE.md names Gone, which the build does not list"),
        ]
        for name, folders, files, status, message in cases:
            with self.subTest(name):
                code, output = run(folders, files)
                self.assertEqual(code, status, output)
                if message:
                    self.assertIn(message, output)


if __name__ == "__main__":
    unittest.main()
