# SPDX-License-Identifier: MIT
"""Installing oova: cmake --install into a DESTDIR under a prefix of its own,
and the Debian package that cpack builds, examined, installed into a scratch
dpkg root and removed again; and make run's check of the X display. None of
it touches the real system."""
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest

BUILD = os.environ.get("OOVA_BUILD_DIR", "")
SOURCE = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
# What an install puts below the prefix, and nothing else.
INSTALLED = {
    "bin/oova",
    "share/man/man6/oova.6",
    "share/applications/oova.desktop",
} | {f"share/icons/hicolor/{size}x{size}/apps/oova.png" for size in ICON_SIZES}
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


def make(*args, **environment):
    """Runs make in the source tree as a user would, not as a part of the
    make that runs the tests: its job server and flags stay out."""
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    return subprocess.run(["make", *args], cwd=SOURCE, env=dict(env, **environment),
                          capture_output=True, text=True)


class InstalledTree:
    """Checks shared by every way of installing: prefix is where bin/ and
    share/ landed."""

    def check_tree(self, prefix):
        self.assertEqual(files_below(prefix), INSTALLED)
        program = os.path.join(prefix, "bin/oova")
        self.assertTrue(os.access(program, os.X_OK))
        with open(program, "rb") as f:
            self.assertEqual(f.read(4), b"\x7fELF")
        for size in ICON_SIZES:
            icon = os.path.join(prefix, f"share/icons/hicolor/{size}x{size}/apps/oova.png")
            self.assertEqual(png_size(icon), (size, size))
        self.check_manual(os.path.join(prefix, "share/man/man6/oova.6"))
        self.check_desktop_entry(os.path.join(prefix, "share/applications/oova.desktop"))

    def check_manual(self, page):
        env = dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat", LANG="C.UTF-8")
        rendered = run(["man", "--warnings", "-l", page], env=env)
        self.assertEqual(rendered.stderr, "", "groff warned about the manual page")
        text = rendered.stdout
        self.assertRegex(text, r"^OOVA\(6\)")
        for title in MANUAL_SECTIONS:
            section(text, title)
        keys = section(text, "KEYS")
        for key in KEYS:
            self.assertRegex(keys, rf"(?m)^\s+(\S+, )*{key}\b", f"key {key} is not described")
        self.assertRegex(section(text, "MOUSE"), r"left button")
        self.assertRegex(section(text, "MOUSE"), r"right button")
        for option in ("-display", "-geometry"):
            self.assertIn(option, section(text, "OPTIONS"))
        status = section(text, "EXIT STATUS")
        self.assertRegex(status, r"(?s)\b0\s+A window was closed")
        self.assertRegex(status, r"(?s)\b1\s+Escape was pressed")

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


class MakeRun(unittest.TestCase):
    def test_names_a_display_without_server_before_building(self):
        # Display numbers whose unix socket and TCP port have no server.
        dead = next(n for n in range(900, 1000) if not os.path.exists(f"/tmp/.X11-unix/X{n}"))
        for display in ("", f":{dead}", f":{dead}.0", f"localhost:{dead}"):
            said = (f"DISPLAY names {display}, where no X server answers" if display
                    else "No X display is set (DISPLAY is empty)")
            with self.subTest(display=display), tempfile.TemporaryDirectory() as work:
                build = os.path.join(work, "build")
                done = make("run", f"BUILD={build}", DISPLAY=display)
                self.assertNotEqual(done.returncode, 0)
                self.assertEqual(done.stdout, "")
                self.assertEqual(done.stderr.splitlines()[0],
                                 said + ", so oova cannot open its windows.")
                self.assertFalse(os.path.exists(build), "make run configured before it checked")

    def test_quiet_when_the_display_answers(self):
        with open(os.environ["OOVA_XSERVER_STATE"]) as f:
            display = dict(line.strip().split("=", 1) for line in f)["DISPLAY"]
        checked = subprocess.run([os.path.join(SOURCE, "scripts/check-display")],
                                 env=dict(os.environ, DISPLAY=display), capture_output=True, text=True)
        self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""))

    def test_installer_says_it_cannot_install_before_installing(self):
        # A user who is not root, has no sudo and lacks a package: only a
        # stand-in dpkg-query and id are on PATH.
        with tempfile.TemporaryDirectory() as bin_dir:
            for tool, output in (("dpkg-query", "not-installed"), ("id", "1000")):
                with open(os.path.join(bin_dir, tool), "w") as f:
                    f.write(f"#!/bin/sh\necho {output}\n")
                os.chmod(os.path.join(bin_dir, tool), 0o755)
            done = subprocess.run(["/bin/bash", os.path.join(SOURCE, "scripts/install-deps"), "run"],
                                  env={"PATH": bin_dir}, capture_output=True, text=True)
        self.assertEqual(done.returncode, 1)
        self.assertNotIn("Installing", done.stdout + done.stderr)
        self.assertRegex(done.stderr, r"^These packages are missing and this user cannot install them")


if __name__ == "__main__":
    unittest.main()
