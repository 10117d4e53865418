"""The include check itself, on small trees of its own: it must fail on
every include the table does not allow, or it checks nothing."""

import os
import tempfile
import unittest

import include_check

TABLE = """# Layers

| Layer | Folder | May include | Library | What it owns |
|---|---|---|---|---|
| Low | `low/` | — | `low` | the bottom |
| Record | `mid/` | `low/` | `mid` | the middle |
| Top | `top/` | `low/`, `mid/record.h` | | the top |

After the table.
"""


class IncludeCheckTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.root = self.scratch.name
        self.write("docs/ARCHITECTURE.md", TABLE)
        self.write("low/base.h", "#pragma once\n")
        self.write("mid/record.h", '#include "low/base.h"\n')
        self.write("mid/engine.h", '#include "record.h"\n')
        self.write("top/main.cpp", '#include <vector>\n#include "low/base.h"\n#include "mid/record.h"\n')

    def tearDown(self):
        self.scratch.cleanup()

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    def faults(self):
        return include_check.faults_in(self.root)

    def test_allowed_includes_pass(self):
        self.assertEqual(self.faults(), [])

    def test_each_forbidden_include_is_named(self):
        cases = [
            # A folder above: the layer below may not use it.
            ("low/bad.cpp", '#include "mid/record.h"\n', "low/bad.cpp:1 includes mid/record.h"),
            # Only the one header of the folder is allowed.
            ("top/bad.cpp", '#include "mid/engine.h"\n', "top/bad.cpp:1 includes mid/engine.h"),
            # A relative name that reaches another folder counts as well.
            ("low/sub/bad.h", '// x\n  #  include "../../mid/engine.h"\n', "low/sub/bad.h:2 includes mid/engine.h"),
            # Resource scripts include headers too.
            ("low/bad.rc", '#include "top/ids.h"\n', "low/bad.rc:1 includes top/ids.h"),
        ]
        self.write("top/ids.h", "#define ID 1\n")
        for path, text, expected in cases:
            with self.subTest(path=path):
                self.write(path, text)
                faults = self.faults()
                self.assertEqual(len(faults), 1, faults)
                self.assertIn(expected, faults[0])
                os.remove(os.path.join(self.root, path))

    def test_headers_outside_the_table_folders_are_not_checked(self):
        self.write("low/uses_generated.cpp", '#include "generated_ids.h"\n#include "other/x.h"\n')
        self.assertEqual(self.faults(), [])

    def test_a_missing_table_or_folder_fails(self):
        self.write("docs/ARCHITECTURE.md", "# Layers\n\nNo table.\n")
        self.assertEqual(len(self.faults()), 1)
        self.write("docs/ARCHITECTURE.md", TABLE.replace("`top/`", "`gone/`"))
        self.assertTrue(any("gone/" in fault for fault in self.faults()))


if __name__ == "__main__":
    unittest.main()
