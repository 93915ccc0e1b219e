#!/usr/bin/python3
"""The architecture check on a small tree of its own: it passes while the
document and the tree agree, and names the row or file to fix when not."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check_architecture.py")

DOC = """# Architecture

## Targets

| Folder | Target | Kind | Links | What it is |
|---|---|---|---|---|
| `core` | `tiny_core` | static lib | `tiny_base`; privately `SQLite::SQLite3` | the core |
| `core` | `tiny_base` | header-only (INTERFACE) | nothing | the base |
| `cli` | `tiny` | program | `tiny_core` | the command |

## Conventions

| | device side: `core`, `cli` | desktop windows: `ui` |
|---|---|---|
"""

CORE = """add_library(tiny_base INTERFACE)
add_library(tiny_core STATIC src/store.cpp)
target_link_libraries(tiny_core PUBLIC tiny_base PRIVATE SQLite::SQLite3)
"""

GRAPH_NODES = """digraph "tiny" {
    "node0" [ label = "tiny_core", shape = octagon ];
    "node1" [ label = "tiny_base", shape = pentagon ];
    "node2" [ label = "SQLite::SQLite3", shape = doubleoctagon ];
    "node3" [ label = "tiny", shape = egg ];
    "node4" [ label = "kelvo_common", shape = pentagon ];
    "node5" [ label = "tiny_extra", shape = octagon ];
"""
GRAPH_EDGES = """    "node0" -> "node1"  // tiny_core -> tiny_base
    "node0" -> "node2" [ style = dotted ] // tiny_core -> SQLite::SQLite3
    "node0" -> "node4" [ style = dotted ] // tiny_core -> kelvo_common
    "node3" -> "node0" [ style = dotted ] // tiny -> tiny_core
"""


class ArchitectureCheck(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="kelvo-architecture-test-")
        self.root = self.folder.name
        self.write("docs/architecture.md", DOC)
        self.write("core/CMakeLists.txt", CORE)
        self.write("core/src/store.cpp", '#include "core/store.h"\n')
        self.write("cli/CMakeLists.txt", "add_executable(tiny main.cpp)\n")
        self.write("cli/main.cpp", "int main() { return 0; }\n")
        self.edges = GRAPH_EDGES

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, text):
        path = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)

    def check(self):
        subprocess.run(["git", "init", "-q", self.root], check=True)
        subprocess.run(["git", "-C", self.root, "add", "-A"], check=True)
        graph = os.path.join(self.root, "targets.dot")
        with open(graph, "w", encoding="utf-8") as out:
            out.write(GRAPH_NODES + self.edges + "}\n")
        return subprocess.run([sys.executable, CHECK, self.root, graph], capture_output=True,
                              text=True)

    def test_agrees(self):
        run = self.check()
        self.assertEqual(run.returncode, 0, run.stderr)

    def test_an_added_link_names_the_cell_to_write(self):
        self.edges += '    "node3" -> "node1"  // tiny -> tiny_base\n'
        run = self.check()
        self.assertEqual(run.returncode, 1)
        self.assertIn("the Links of `tiny` differ from what its CMakeLists.txt links: "
                      "add `tiny_base`; the cell would read: `tiny_base`, `tiny_core`",
                      run.stderr)

    def test_a_build_order_is_no_link(self):
        self.edges += '    "node0" -> "node3"  // add_dependencies(tiny_core tiny)\n'
        run = self.check()
        self.assertEqual(run.returncode, 0, run.stderr)

    def test_a_new_target_gets_the_row_to_add(self):
        self.write("core/CMakeLists.txt", CORE + "add_library(tiny_extra STATIC src/extra.cpp)\n")
        self.write("core/src/extra.cpp", "\n")
        run = self.check()
        self.assertEqual(run.returncode, 1)
        self.assertIn("no row for `tiny_extra`", run.stderr)
        self.assertIn("| `core` | `tiny_extra` | static lib | nothing | WHAT IT IS |", run.stderr)

    def test_a_row_of_nothing_built_is_named(self):
        self.write("docs/architecture.md", DOC.replace(
            "| `cli` |", "| `core` | `tiny_gone` | static lib | nothing | gone |\n| `cli` |"))
        run = self.check()
        self.assertEqual(run.returncode, 1)
        self.assertIn("the row of `tiny_gone` names a target CMake does not build", run.stderr)

    def test_a_source_in_no_list_is_named(self):
        self.write("core/src/forgotten.cpp", "\n")
        run = self.check()
        self.assertEqual(run.returncode, 1)
        self.assertIn("core/src/forgotten.cpp: named in no CMakeLists.txt", run.stderr)

    def test_a_folder_of_no_side_and_a_wrong_name_are_named(self):
        self.write("tools/CMakeLists.txt", "add_executable(tiny_tool Tool.cpp)\n")
        self.write("tools/Tool.cpp", "\n")
        self.write("core/src/BadName.cpp", "\n")
        self.write("core/CMakeLists.txt", CORE.replace("src/store.cpp", "src/store.cpp src/BadName.cpp"))
        run = self.check()
        self.assertEqual(run.returncode, 1)
        self.assertIn("the naming table names no side for `tools`", run.stderr)
        self.assertIn("core/src/BadName.cpp: a device-side file is named in snake_case", run.stderr)


if __name__ == "__main__":
    unittest.main()
