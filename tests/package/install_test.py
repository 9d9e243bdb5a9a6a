# SPDX-License-Identifier: MIT
"""Installing oova: cmake --install into a DESTDIR under a prefix of its own,
and the Debian package that cpack builds, examined, installed into a scratch
dpkg root and removed again. None of it touches the real system."""
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest

BUILD = os.environ["OOVA_BUILD_DIR"]

# What an install puts below the prefix, and nothing else.
INSTALLED = {
    "bin/oova",
    "share/man/man6/oova.6",
    "share/applications/oova.desktop",
    "share/icons/hicolor/48x48/apps/oova.png",
    "share/icons/hicolor/256x256/apps/oova.png",
}
KEYS = ("a", "d", "w", "s", "q", "x", "c", "z", "v", "b", "n", "f", "r", "Escape")
MANUAL_SECTIONS = ("NAME", "SYNOPSIS", "OPTIONS", "KEYS", "MOUSE", "EXIT STATUS")


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw)


def files_below(root):
    return {os.path.relpath(os.path.join(d, f), root)
            for d, _, names in os.walk(root) for f in names}


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG file")
    return struct.unpack(">II", head[16:24])


def section(text, title):
    """The body of one section of a manual page rendered as plain text."""
    match = re.search(rf"^{title}\n(.*?)(?=^\S|\Z)", text, re.M | re.S)
    if not match:
        raise AssertionError(f"the manual page has no {title} section")
    return match.group(1)


class InstalledTree:
    """Checks shared by every way of installing: prefix is where bin/ and
    share/ landed."""

    def check_tree(self, prefix):
        self.assertEqual(files_below(prefix), INSTALLED)
        program = os.path.join(prefix, "bin/oova")
        self.assertTrue(os.access(program, os.X_OK))
        with open(program, "rb") as f:
            self.assertEqual(f.read(4), b"\x7fELF")
        for size in (48, 256):
            icon = os.path.join(prefix, f"share/icons/hicolor/{size}x{size}/apps/oova.png")
            self.assertEqual(png_size(icon), (size, size))
        self.check_manual(os.path.join(prefix, "share/man/man6/oova.6"))
        self.check_desktop_entry(os.path.join(prefix, "share/applications/oova.desktop"))

    def check_manual(self, page):
        # Unjustified and unhyphenated, groff 1.22 (Debian 12) and 1.23 (Debian
        # 13) set the same words; phrases are read with their whitespace
        # collapsed, so where either breaks a line does not matter.
        env = dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat", LANG="C.UTF-8")
        rendered = run(["man", "--warnings", "--nj", "--nh", "-l", page], env=env)
        self.assertEqual(rendered.stderr, "", "groff warned about the manual page")
        text = rendered.stdout
        self.assertRegex(text, r"^OOVA\(6\)")
        for title in MANUAL_SECTIONS:
            section(text, title)
        keys = section(text, "KEYS")
        for key in KEYS:
            self.assertRegex(keys, rf"(?m)^\s+(\S+, )*{key}\b", f"key {key} is not described")
        mouse, options, status = (" ".join(section(text, title).split())
                                  for title in ("MOUSE", "OPTIONS", "EXIT STATUS"))
        self.assertIn("left button", mouse)
        self.assertIn("right button", mouse)
        for option in ("-display", "-geometry"):
            self.assertIn(option, options)
        self.assertRegex(status, r"\b0 A window was closed")
        self.assertRegex(status, r"\b1 Escape was pressed")

    def check_desktop_entry(self, entry):
        checked = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""))
        with open(entry) as f:
            fields = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        # The menu starts the installed program by name and shows its icon.
        self.assertEqual(fields["Exec"], "oova")
        self.assertEqual(fields["Icon"], "oova")
        self.assertEqual(fields["Terminal"], "false")


class CmakeInstall(unittest.TestCase, InstalledTree):
    def test_installs_below_prefix_within_destdir(self):
        with tempfile.TemporaryDirectory() as destdir:
            run(["cmake", "--install", BUILD, "--prefix", "/opt/oova"],
                env=dict(os.environ, DESTDIR=destdir))
            # Every path is relative to the prefix: nothing lands beside it.
            self.assertEqual(os.listdir(destdir), ["opt"])
            self.assertEqual(os.listdir(os.path.join(destdir, "opt")), ["oova"])
            self.check_tree(os.path.join(destdir, "opt/oova"))


class DebianPackage(unittest.TestCase, InstalledTree):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
             "-B", cls.work])
        debs = [f for f in os.listdir(cls.work) if f.endswith(".deb")]
        if len(debs) != 1:
            raise AssertionError(f"cpack made {debs}, not one .deb")
        cls.deb = os.path.join(cls.work, debs[0])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).stdout.strip()

    def test_control_fields(self):
        arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        self.assertEqual(os.path.basename(self.deb), f"oova_{self.field('Version')}_{arch}.deb")
        self.assertEqual(self.field("Package"), "oova")
        self.assertEqual(self.field("Architecture"), arch)
        self.assertEqual(self.field("Section"), "games")
        self.assertRegex(self.field("Maintainer"), r"^\S.* <\S+@\S+>$")
        self.assertNotEqual(self.field("Description"), "")

    def test_depends_on_the_linked_runtime_libraries(self):
        depends = [alt.strip() for alt in self.field("Depends").split(",")]
        # Each runtime the program links, as dpkg-shlibdeps names it.
        for library in (r"libc6", r"libglut[0-9.]+|freeglut3", r"libglu1(-mesa)?",
                        r"libgl1|libopengl0"):
            self.assertTrue(any(re.match(rf"({library})\b", d) for d in depends),
                            f"Depends {depends} has no {library}")

    def test_contents_are_the_install_under_usr(self):
        listing = run(["dpkg-deb", "-c", self.deb]).stdout
        files = {line.split()[-1] for line in listing.splitlines() if not line.startswith("d")}
        self.assertEqual(files, {"./usr/" + f for f in INSTALLED})
        self.assertRegex(listing, r"(?m)^-rwxr-xr-x root/root .* \./usr/bin/oova$")

    def test_installs_and_removes_in_a_scratch_root(self):
        with tempfile.TemporaryDirectory() as root:
            admin = os.path.join(root, "var/lib/dpkg")
            for sub in ("info", "updates", "triggers"):
                os.makedirs(os.path.join(admin, sub))
            open(os.path.join(admin, "status"), "w").close()
            # The scratch root has no libraries, so its dependencies are
            # missing there by design.
            dpkg = ["dpkg", f"--root={root}", "--log=/dev/null", "--force-not-root",
                    "--force-depends"]
            run([*dpkg, "-i", self.deb])
            self.assertEqual(run([*dpkg, "-s", "oova"]).stdout.splitlines()[1],
                             "Status: install ok installed")
            self.check_tree(os.path.join(root, "usr"))

            run([*dpkg, "-r", "oova"])
            self.assertEqual(sorted(os.listdir(root)), ["var"])
            self.assertFalse(os.path.exists(os.path.join(root, "usr")))


if __name__ == "__main__":
    unittest.main()
