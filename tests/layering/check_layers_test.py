#!/usr/bin/env python3
"""The layering check bites: small trees with one wrong arrow each fail it with a
line naming the arrow, and a tree that keeps to its table passes."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(__file__), "..", "..", "layering", "check_layers.py")

TABLE = """\
base:
engine:
platform:
platform/settings: platform nlohmann-json
cli: engine platform cli11
tests/**: ** gtest
"""


class Tree:
    def __init__(self, files, targets=""):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        files = {"layers.txt": TABLE, **files}
        for path, text in files.items():
            full = os.path.join(self.root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as out:
                out.write(text)
        self.targets = os.path.join(self.root, "targets.tsv")
        with open(self.targets, "w", encoding="utf-8") as out:
            out.write(targets)

    def check(self):
        result = subprocess.run(
            [sys.executable, CHECKER, "--root", self.root, "--table",
             os.path.join(self.root, "layers.txt"), "--targets", self.targets],
            capture_output=True, text=True, check=False)
        self.folder.cleanup()
        return result.returncode, result.stderr


GOOD = {
    "base/Rule.h": "#pragma once\n",
    "engine/Mix.cpp": '#include "engine/Mix.h"\n#include "base/Rule.h"\n#include <vector>\n',
    "engine/Mix.h": "#pragma once\n",
    "platform/Log.h": "#pragma once\n",
    "platform/settings/Store.cpp": '#include "platform/Log.h"\n#include <nlohmann/json.hpp>\n',
    "cli/Render.cpp": '#include "engine/Mix.h"\n#include "platform/Log.h"\n#include <CLI/CLI.hpp>\n',
    "tests/cli/RenderTest.cpp": '#include "platform/settings/Store.h"\n#include <gtest/gtest.h>\n',
}
GOOD_TARGETS = (
    "tonvale_engine\tengine\tengine\ttonvale_base\n"
    "tonvale_base\tbase\t\t\n"
    "tonvale_platform\tplatform\tplatform\tThreads::Threads\n"
    "tonvale_settings\tplatform/settings\tplatform/settings\ttonvale_platform;"
    "nlohmann_json::nlohmann_json\n"
    "tonvale_cli\tcli\tcli\ttonvale_engine;tonvale_platform;$<LINK_ONLY:CLI11::CLI11>\n"
    "cli_test\ttests/cli\ttests/cli\ttonvale_cli;tonvale_settings;GTest::gtest\n"
)


class LayeringCheck(unittest.TestCase):
    def test_a_tree_that_keeps_to_its_table_passes(self):
        status, errors = Tree(GOOD, GOOD_TARGETS).check()
        self.assertEqual((status, errors), (0, ""))

    def test_each_wrong_arrow_fails_with_its_own_line(self):
        cases = [
            ("an include up the layers",
             {"engine/Mix.cpp": '#include "platform/Log.h"\n'}, GOOD_TARGETS,
             'engine/Mix.cpp:1: engine/ may not include platform/ ("platform/Log.h")'),
            ("an include that arrows do not carry on",
             {"cli/Render.cpp": '#include "platform/settings/Store.h"\n'}, GOOD_TARGETS,
             "cli/ may not include platform/settings/"),
            ("an outside library where it does not belong",
             {"engine/Mix.cpp": "#include <nlohmann/json.hpp>\n"}, GOOD_TARGETS,
             "engine/ may not use nlohmann-json"),
            ("a source folder the table does not list",
             {"audio/Device.cpp": "int x;\n"}, GOOD_TARGETS,
             "audio/: a source folder missing from layering/layers.txt"),
            ("a header named by no folder",
             {"engine/Mix.cpp": '#include "Mix2.h"\n'}, GOOD_TARGETS,
             '"Mix2.h" names no folder'),
            ("a link against the table",
             {}, GOOD_TARGETS.replace("tonvale_engine;tonvale_platform;",
                                      "tonvale_engine;tonvale_settings;"),
             "tonvale_cli (cli/) may not link tonvale_settings (platform/settings)"),
            ("a link the checker cannot name",
             {}, GOOD_TARGETS.replace("Threads::Threads", "mystery"),
             "tonvale_platform: links mystery"),
        ]
        for name, change, targets, expected in cases:
            with self.subTest(name):
                status, errors = Tree({**GOOD, **change}, targets).check()
                self.assertEqual(status, 1, errors)
                self.assertIn(expected, errors)


if __name__ == "__main__":
    unittest.main()
