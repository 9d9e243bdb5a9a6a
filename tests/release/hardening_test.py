# SPDX-License-Identifier: MIT
"""The hardening of a Release build of oova, read from the executable's ELF
headers with readelf: position-independent, every symbol bound at start-up
behind a read-only relocation segment, stack canaries and fortified libc
calls."""
import os
import re
import subprocess
import unittest

OOVA = os.environ.get("OOVA_BIN", "oova")


def readelf(*options):
    return subprocess.run(["readelf", "--wide", *options, OOVA], check=True,
                          capture_output=True, text=True).stdout


class HardeningTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dynamic = readelf("--dynamic")
        cls.imports = set(re.findall(r"\bUND (\w+)", readelf("--dyn-syms")))

    def flags(self, tag):
        """The names in one dynamic-section flags entry, such as FLAGS_1."""
        found = re.search(rf"\({tag}\)\s+(?:Flags:)?(.*)", self.dynamic)
        return set(found.group(1).split()) if found else set()

    def test_position_independent_executable(self):
        self.assertIn("DYN (Position-Independent Executable file)", readelf("--file-header"))
        self.assertIn("PIE", self.flags("FLAGS_1"))

    def test_full_relro(self):
        self.assertIn("GNU_RELRO", readelf("--program-headers"))
        self.assertIn("BIND_NOW", self.flags("FLAGS"))
        self.assertIn("NOW", self.flags("FLAGS_1"))

    def test_stack_protector(self):
        # main passes the address of its argc to glutInit, so it has a canary.
        self.assertIn("__stack_chk_fail", self.imports)

    def test_fortified_calls(self):
        # The HUD formats into its fixed buffer, whose size the compiler sees:
        # fortified, that is the checked __snprintf_chk, not plain snprintf.
        self.assertIn("__snprintf_chk", self.imports)
        self.assertNotIn("snprintf", self.imports)


if __name__ == "__main__":
    unittest.main()
