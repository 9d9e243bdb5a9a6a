# SPDX-License-Identifier: MIT
"""Installing oova: make install and make uninstall under a scratch DESTDIR
and prefix; the Debian package that scripts/package built (the deb fixture),
examined, linted, read as a software centre would, installed into a scratch
dpkg root, where its autopkgtest smoke test runs on the program, removed
again, checked for the hardening of what ships, and built once more
elsewhere to compare; the folders scripts/package refuses to build in; and
make run's check of the X display. None of it touches the real system."""
import contextlib
import glob
import gzip
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import xml.etree.ElementTree as ET

from PIL import Image

from icons import ICON_SIZES, check_icon, read_png_alpha
from lintian_tolerated import TOLERATED

SOURCE = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path[:0] = [os.path.join(SOURCE, "xserver"), os.path.join(SOURCE, "tests", "design")]
from dead_display import LOCK, dead_display, has_server  # noqa: E402
from design import BUTTONS, EXIT_STATUS, KEYS  # noqa: E402
from xvfb_state import read_state  # noqa: E402
DEB_DIR = os.environ.get("OOVA_DEB_DIR", "")

APPSTREAM_ID = "org.example.oova"
# What an install puts below the prefix, and nothing else.
INSTALLED = {
    "bin/oova",
    "share/man/man6/oova.6",
    "share/applications/oova.desktop",
    f"share/metainfo/{APPSTREAM_ID}.metainfo.xml",
} | {f"share/icons/hicolor/{size}x{size}/apps/oova.png" for size in ICON_SIZES}
# The package's files below /usr: the install, with the manual page
# compressed, and the Debian changelog and copyright.
PACKAGED = (INSTALLED - {"share/man/man6/oova.6"}) | {
    "share/man/man6/oova.6.gz",
    "share/doc/oova/changelog.gz",
    "share/doc/oova/copyright",
}
MANUAL_SECTIONS = ("NAME", "SYNOPSIS", "OPTIONS", "KEYS", "MOUSE", "EXIT STATUS")


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw)


def files_below(root):
    return {os.path.relpath(os.path.join(d, f), root)
            for d, _, names in os.walk(root) for f in names}


def png_size(path):
    with Image.open(path) as image:
        if image.format != "PNG":
            raise AssertionError(f"{path} is not a PNG file but {image.format}")
        return image.size


def port_is_free(port):
    """Whether nothing listens on this machine's TCP port."""
    with socket.socket() as probe:
        return probe.connect_ex(("localhost", port)) != 0


def folders_below(root):
    return {os.path.relpath(d, root) for d, _, _ in os.walk(root)}


def desktop_entry(path):
    """A desktop entry's fields: {key: value}."""
    with open(path) as f:
        return dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)


def section(text, title):
    """The body of one section of a manual page rendered as plain text."""
    match = re.search(rf"^{title}\n(.*?)(?=^\S|\Z)", text, re.M | re.S)
    if not match:
        raise AssertionError(f"the manual page has no {title} section")
    return match.group(1)


def changelog(field):
    return run(["dpkg-parsechangelog", "-l", os.path.join(SOURCE, "debian/changelog"),
                "-S", field]).stdout.strip()


def user_environment(**environment):
    """The environment of a user at a shell, not of a part of the make that
    runs the tests: its job server and flags stay out. (Its variables, such
    as BUILD, reach the environment too: a make here is given its own.)"""
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    return dict(env, **environment)


def stand_ins(bin_dir, scripts):
    """Writes a shell script into bin_dir for each tool named in scripts."""
    for tool, script in scripts.items():
        with open(os.path.join(bin_dir, tool), "w") as f:
            f.write(f"#!/bin/sh\n{script}\n")
        os.chmod(os.path.join(bin_dir, tool), 0o755)


def make(*args, **environment):
    """Runs make in the source tree as a user would."""
    return subprocess.run(["make", *args], cwd=SOURCE, env=user_environment(**environment),
                          capture_output=True, text=True)


class InstalledTree:
    """Checks shared by every way of installing: prefix is where bin/ and
    share/ landed, expected the files below it."""

    def check_tree(self, prefix, expected):
        self.assertEqual(files_below(prefix), expected)
        program = os.path.join(prefix, "bin/oova")
        self.assertTrue(os.access(program, os.X_OK))
        with open(program, "rb") as f:
            self.assertEqual(f.read(4), b"\x7fELF")
        for size in ICON_SIZES:
            with self.subTest(icon=size):
                icon = os.path.join(prefix, f"share/icons/hicolor/{size}x{size}/apps/oova.png")
                self.assertEqual(png_size(icon), (size, size))
                check_icon(self, *read_png_alpha(icon))
        manual, = (f for f in expected if f.startswith("share/man/"))
        self.check_manual(os.path.join(prefix, manual))
        entry = os.path.join(prefix, "share/applications/oova.desktop")
        metainfo = os.path.join(prefix, f"share/metainfo/{APPSTREAM_ID}.metainfo.xml")
        self.check_desktop_entry(entry)
        self.check_metainfo(metainfo)
        # Menus and software centres file oova under the same categories.
        listed = desktop_entry(entry)["Categories"]
        categories = {c.text for c in ET.parse(metainfo).getroot().iter("category")}
        self.assertEqual(set(filter(None, listed.split(";"))), categories)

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
        for key in (k["key"] for k in KEYS):
            self.assertRegex(keys, rf"(?m)^\s+(\S+, )*{key}\b", f"key {key} is not described")
        mouse, options, status = (" ".join(section(text, title).split())
                                  for title in ("MOUSE", "OPTIONS", "EXIT STATUS"))
        for button in BUTTONS:
            self.assertIn(f"{button['button']} button", mouse)
        for option in ("-display", "-geometry"):
            self.assertIn(option, options)
        self.assertRegex(status, rf"\b{EXIT_STATUS['window_closed']} A window was closed")
        self.assertRegex(status, rf"\b{EXIT_STATUS['escape']} Escape was pressed")

    def check_desktop_entry(self, entry):
        checked = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""))
        fields = desktop_entry(entry)
        # The menu starts the installed program by name and shows its icon.
        self.assertEqual(fields["Exec"], "oova")
        self.assertEqual(fields["Icon"], "oova")
        self.assertEqual(fields["Terminal"], "false")

    def check_metainfo(self, metainfo):
        # Offline: the validator would otherwise fetch the screenshots.
        checked = subprocess.run(["appstreamcli", "validate", "--strict", "--no-net", metainfo],
                                 capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        component = ET.parse(metainfo).getroot()
        self.assertEqual(component.findtext("id"), APPSTREAM_ID)
        # It launches the installed desktop entry and shows the hicolor icon.
        self.assertEqual(component.findtext("launchable"), "oova.desktop")
        self.assertEqual(component.findtext("icon"), "oova")
        # The README's pictures, by their names in docs/.
        images = [os.path.basename(i.text) for i in component.iter("image")]
        self.assertEqual(images, ["oova-main.png", "oova-zoom.png"])


class MakeInstall(unittest.TestCase, InstalledTree):
    def make(self, *args):
        done = make(*args)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertNotIn("directory '", done.stdout + done.stderr, "make printed its directories")
        return done

    def test_uninstall_removes_what_install_put_down(self):
        with tempfile.TemporaryDirectory() as work:
            build = os.path.join(work, "build")
            stage = os.path.join(work, "stage")
            # The prefix stands for the real system, with oova installed
            # there: a staged uninstall must leave it alone.
            prefix = os.path.join(work, "system")
            self.make("install", f"BUILD={build}", f"PREFIX={prefix}")
            self.make("install", f"BUILD={build}", f"PREFIX={prefix}", f"DESTDIR={stage}")
            # Every path is relative to the prefix: nothing lands beside it.
            self.check_tree(stage + prefix, INSTALLED)
            staged = {prefix.lstrip("/") + "/" + f for f in INSTALLED}
            self.assertEqual(files_below(stage), staged)

            self.make("uninstall", f"BUILD={build}", f"PREFIX={prefix}", f"DESTDIR={stage}")
            self.assertEqual(os.listdir(stage), [])
            self.assertEqual(files_below(prefix), INSTALLED)

            # A relative DESTDIR names a folder of the working directory,
            # for cmake --install and the uninstall alike, "." among them.
            # Run from elsewhere than the source tree, which make cannot.
            for cwd, destdir in (("", "stage"), ("", "./stage/"), ("stage", "."),
                                 ("stage", "./"), ("build", "../stage")):
                with self.subTest(cwd=cwd, destdir=destdir):
                    at = dict(cwd=os.path.join(work, cwd), env=dict(os.environ, DESTDIR=destdir))
                    run(["cmake", "--install", build, "--prefix", prefix], **at)
                    self.assertEqual(files_below(stage), staged)
                    run([os.path.join(SOURCE, "scripts/uninstall"), build, prefix], **at)
                    self.assertEqual(os.listdir(stage), [])
                    self.assertEqual(files_below(prefix), INSTALLED)

            # On the real system, or a DESTDIR that comes to it, the files
            # go and the folders stay, emptied or not: they may be shared.
            folders = folders_below(prefix)
            for destdir in ("", "/", "//."):
                with self.subTest(destdir=destdir):
                    self.make("install", f"BUILD={build}", f"PREFIX={prefix}")
                    self.make("uninstall", f"BUILD={build}", f"PREFIX={prefix}",
                              f"DESTDIR={destdir}")
                    self.assertEqual(files_below(prefix), set())
                    self.assertEqual(folders_below(prefix), folders)


def built_deb():
    """The path of the fixture's oova .deb."""
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    return os.path.join(DEB_DIR, f"oova_{changelog('Version')}_{arch}.deb")


@contextlib.contextmanager
def scratch_install(deb):
    """Installs deb into a scratch dpkg root, which goes when the block ends;
    yields the root and the dpkg command that works on it."""
    with tempfile.TemporaryDirectory() as root:
        admin = os.path.join(root, "var/lib/dpkg")
        for sub in ("info", "updates", "triggers"):
            os.makedirs(os.path.join(admin, sub))
        open(os.path.join(admin, "status"), "w").close()
        # The scratch root has no libraries, so its dependencies are missing
        # there by design.
        dpkg = ["dpkg", f"--root={root}", "--log=/dev/null", "--force-not-root", "--force-depends"]
        run([*dpkg, "-i", deb])
        yield root, dpkg


class DebianPackage(unittest.TestCase, InstalledTree):
    @classmethod
    def setUpClass(cls):
        cls.version = changelog("Version")
        cls.arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        cls.deb = built_deb()
        cls.changes = os.path.join(DEB_DIR, "dpkg", f"oova_{cls.version}_{cls.arch}.changes")

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).stdout.strip()

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "oova")
        self.assertEqual(self.field("Version"), self.version)
        self.assertEqual(self.field("Architecture"), self.arch)
        # A demo, not a game: its binary is in /usr/bin.
        self.assertEqual(self.field("Section"), "graphics")
        self.assertRegex(self.field("Maintainer"), r"^\S.* <\S+@\S+>$")
        self.assertRegex(self.field("Description"), r"^\S.*\n \S")

    def test_depends_on_the_linked_runtime_libraries(self):
        depends = [alt.strip() for alt in self.field("Depends").split(",")]
        # Each runtime the program links, as dpkg-shlibdeps names it.
        for library in (r"libc6", r"libglut[0-9.]+|freeglut3", r"libglu1(-mesa)?",
                        r"libgl1|libopengl0"):
            self.assertTrue(any(re.match(rf"({library})\b", d) for d in depends),
                            f"Depends {depends} has no {library}")

    def test_one_version_and_date_throughout(self):
        # The version CMake builds, of the tests' build, is the package's.
        self.assertEqual(os.environ["OOVA_PROJECT_VERSION"], self.version)
        # The latest release the software centres show is this package's.
        with tempfile.TemporaryDirectory() as root:
            run(["dpkg-deb", "-x", self.deb, root])
            metainfo = os.path.join(root, f"usr/share/metainfo/{APPSTREAM_ID}.metainfo.xml")
            release = ET.parse(metainfo).getroot().find("releases/release")
        date = run(["date", "-u", "-d", changelog("Date"), "+%Y-%m-%d"]).stdout.strip()
        self.assertEqual((release.get("version"), release.get("date")), (self.version, date))

    def test_contents_are_the_install_under_usr(self):
        listing = run(["dpkg-deb", "-c", self.deb]).stdout
        files = {line.split()[-1] for line in listing.splitlines() if not line.startswith("d")}
        self.assertEqual(files, {"./usr/" + f for f in PACKAGED})
        self.assertRegex(listing, r"(?m)^-rwxr-xr-x root/root .* \./usr/bin/oova$")
        self.assertNotRegex(listing, r"(?m)^\S+ (?!root/root )")

    def test_lintian_has_nothing_to_say(self):
        # The .changes names the source package and both binary packages.
        # Lintian leaves scratch files behind in TMPDIR.
        with tempfile.TemporaryDirectory() as scratch:
            linted = subprocess.run(["lintian", "--pedantic", self.changes],
                                    env=dict(os.environ, TMPDIR=scratch),
                                    capture_output=True, text=True)
        # Each line names a tag: "P: oova source: TAG [CONTEXT]". Of these,
        # only the tags that one release asks and another forbids to fix pass.
        tolerated = {tag for tag, _, _ in TOLERATED}
        said = [line for line in linted.stdout.splitlines()
                if re.sub(r"^[A-Z]: [^:]+: (\S+).*", r"\1", line) not in tolerated]
        self.assertEqual((linted.returncode, said), (0, []), linted.stderr)

    def test_software_centres_see_the_component_and_its_icons(self):
        with tempfile.TemporaryDirectory() as work:
            root = os.path.join(work, "root")
            run(["dpkg-deb", "-x", self.deb, root])
            result = os.path.join(work, "catalog")
            compose = ["appstreamcli", "compose", "--no-net", f"--result-root={result}",
                       "--origin=oova", root]
            # AppStream 1.2 caches icons as JPEG XL unless asked for PNG;
            # before it, compose wrote PNG alone and had no such option.
            if "--image-format=" in run(["appstreamcli", "compose", "--help"]).stdout:
                compose.insert(2, "--image-format=png")
            run(compose)
            catalog, = glob.glob(os.path.join(result, "usr/share/swcatalog/xml/oova.xml.gz"))
            with gzip.open(catalog) as f:
                components = ET.parse(f).getroot().findall("component")
            self.assertEqual([c.findtext("id") for c in components], [APPSTREAM_ID])
            cached = {(int(i.get("width")), i.text)
                      for i in components[0].findall("icon[@type='cached']")}
            self.assertTrue(cached, "the catalog has no icon of oova")
            for size, name in cached:
                icon = os.path.join(result, f"usr/share/swcatalog/icons/oova/{size}x{size}", name)
                self.assertEqual(png_size(icon), (size, size))

    def test_installs_and_removes_in_a_scratch_root(self):
        with scratch_install(self.deb) as (root, dpkg):
            self.assertEqual(run([*dpkg, "-s", "oova"]).stdout.splitlines()[1],
                             "Status: install ok installed")
            self.check_tree(os.path.join(root, "usr"), PACKAGED)

            run([*dpkg, "-r", "oova"])
            self.assertEqual(sorted(os.listdir(root)), ["var"])
            self.assertFalse(os.path.exists(os.path.join(root, "usr")))


class PackageSmoke(unittest.TestCase):
    def test_autopkgtest_smoke_test_passes_on_the_installed_program(self):
        # The script that autopkgtest runs on /usr/bin/oova, here on the
        # program that the package put into a scratch root.
        with scratch_install(built_deb()) as (root, _):
            smoke = subprocess.run([os.path.join(SOURCE, "debian/tests/smoke"),
                                    os.path.join(root, "usr/bin/oova")],
                                   capture_output=True, text=True, timeout=300)
        self.assertEqual((smoke.returncode, smoke.stderr), (0, ""), smoke.stdout)


def glut_callbacks(program):
    """{address: first instruction} of each function that an x86-64 program
    hands to one of GLUT's glut...Func calls, read from its disassembly: the
    function's address is the first argument, in %rdi, which the last lea
    before the call loaded."""
    dump = run(["objdump", "-d", "--no-show-raw-insn", program]).stdout
    instructions, handed, loaded = {}, set(), None
    for address, mnemonic, operands in re.findall(r"(?m)^\s*([0-9a-f]+):\s+(\S+)[ \t]*(.*)$",
                                                  dump):
        instructions[int(address, 16)] = mnemonic
        if mnemonic == "lea" and operands.partition("#")[0].rstrip().endswith(",%rdi"):
            # Only an address relative to the code is a function's.
            target = re.search(r"# ([0-9a-f]+)", operands)
            loaded = int(target.group(1), 16) if target else None
        elif mnemonic == "call" and re.search(r"<glut\w+Func@plt>", operands):
            handed.add(loaded)
    return {address: instructions.get(address) for address in handed - {None}}


class PackageHardening(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # What dpkg-buildflags turns on with hardening=+all on this release
        # and architecture: control-flow protection is its branch feature,
        # which Debian 12's dpkg does not have.
        flags = run(["dpkg-buildflags", "--query-features", "hardening"],
                    env=dict(os.environ, DEB_BUILD_MAINT_OPTIONS="hardening=+all")).stdout
        cls.enabled = {f for f, on in re.findall(r"Feature: (\S+)\nEnabled: (\S+)", flags)
                       if on == "yes"}
        cls.root = tempfile.mkdtemp()
        cls.addClassCleanup(shutil.rmtree, cls.root)
        run(["dpkg-deb", "-x", built_deb(), cls.root])
        cls.program = os.path.join(cls.root, "usr/bin/oova")

    def test_hardening_check_finds_every_point_dpkg_hardens(self):
        # hardening-check reads control-flow protection from the executable's
        # IBT and SHSTK (x86) or BTI and PAC (Arm) properties, which the
        # linker keeps only when every object linked has them; Debian's C
        # library start-up files have none, so Debian 13's own /usr/bin/ls
        # lacks them too. That point is the next test's.
        # (Its --help exits with status 1.)
        help_text = subprocess.run(["hardening-check", "--help"], capture_output=True,
                                   text=True).stdout
        options = [o for o in ("--nocfprotection", "--nobranchprotection") if o in help_text]
        checked = subprocess.run(["hardening-check", *options, self.program],
                                 capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        # hardening-check also passes a point it cannot tell ("unknown"):
        # these it must have seen ("yes", for fortify maybe "yes (some
        # protected functions found)", as calls whose sizes the compiler
        # cannot see stay plain).
        for point in ("Position Independent Executable", "Stack protected",
                      "Fortify Source functions", "Read-only relocations", "Immediate binding"):
            self.assertRegex(checked.stdout, rf"(?m)^ {point}: yes\b")

    def test_what_glut_calls_back_is_a_landing_pad_where_dpkg_protects_control_flow(self):
        if "branch" not in self.enabled:
            self.skipTest("this dpkg has no control-flow protection (branch) to turn on")
        arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        if arch != "amd64":
            self.skipTest(f"landing pads are read here as amd64's endbr64, not {arch}'s")
        # Built with -fcf-protection, a function that may be called through a
        # pointer, as GLUT calls its callbacks, begins with endbr64.
        callbacks = glut_callbacks(self.program)
        self.assertTrue(callbacks, "found no callback handed to GLUT")
        self.assertEqual({hex(a): first for a, first in callbacks.items() if first != "endbr64"},
                         {})


class PackageOut(unittest.TestCase):
    def test_refuses_an_out_whose_dpkg_folder_it_must_not_empty(self):
        # Stand-ins for the first commands after the check fail with a
        # status of their own: an OUT let through stops there, harmlessly.
        with tempfile.TemporaryDirectory() as bin_dir:
            stand_ins(bin_dir, dict.fromkeys(("rm", "mkdir", "dpkg-source"), "exit 99"))
            env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"])
            for out, refused in (("/", True), (SOURCE, True), (SOURCE + "/.", True),
                                 (SOURCE + "/docs", True), (SOURCE + "/buildx", True),
                                 (SOURCE + "/build/..", True), (SOURCE + "/build", False),
                                 (SOURCE + "/build-asan/deb", False), (bin_dir, False)):
                with self.subTest(out=out):
                    done = subprocess.run([os.path.join(SOURCE, "scripts/package"), out],
                                          env=env, capture_output=True, text=True)
                    if refused:
                        self.assertEqual(done.returncode, 2)
                        self.assertRegex(done.stderr, r"^package: OUT/dpkg is emptied, so OUT \(")
                        self.assertEqual(len(done.stderr.splitlines()), 1)
                    else:
                        self.assertEqual((done.returncode, done.stderr), (99, ""))


class Reproducible(unittest.TestCase):
    def check_reproduced(self, vary):
        """The source package of the fixture's build, unpacked afresh, built
        again by reprotest under the variations vary (its --vary list)
        gives the bytes of the fixture's packages."""
        version = changelog("Version")
        with tempfile.TemporaryDirectory() as work:
            source = os.path.join(work, "oova")
            run(["dpkg-source", "--no-check", "-x",
                 os.path.join(DEB_DIR, "dpkg", f"oova_{version}.dsc"), source])
            # Laid out as reprotest keeps a build's artifacts.
            control = os.path.join(work, "control")
            os.makedirs(os.path.join(control, "source-root/build"))
            for deb in glob.glob(os.path.join(DEB_DIR, "*.deb")):
                shutil.copy(deb, os.path.join(control, "source-root/build"))
            checked = subprocess.run(
                ["reprotest", f"--vary={','.join(vary)}", "--control-build", control,
                 "--store-dir", os.path.join(work, "store"), "-c", "make package BUILD=build",
                 source, "build/*.deb"],
                env=user_environment(), capture_output=True, text=True)
            self.assertEqual(checked.returncode, 0, checked.stdout[-4000:] + checked.stderr[-4000:])
            self.assertIn("Reproduction successful", checked.stdout)

    def test_another_build_elsewhere_and_later_gives_the_same_bytes(self):
        # In another folder, half a year to a year and a half later, under
        # another time zone, locale, umask, kernel personality, number of
        # processors, home, PATH, address-space layout, order of directory
        # entries and host and domain name. There is one user to build as;
        # the variations that OOVA_REPROTEST_LEFT_OUT names, which this
        # machine cannot make, are left to the tests below.
        left_out = os.environ.get("OOVA_REPROTEST_LEFT_OUT", "").split()
        self.check_reproduced(["-user_group", *(f"-{v}" for v in left_out)])

    def test_another_order_of_directory_entries_gives_the_same_bytes(self):
        if not os.path.exists("/dev/fuse"):
            self.skipTest("reordering directory entries (disorderfs) needs FUSE, and this "
                          "machine has no /dev/fuse")
        self.check_reproduced(["-all", "+fileordering"])

    def test_another_host_and_domain_name_give_the_same_bytes(self):
        if subprocess.run(["unshare", "-r", "--uts", "true"], capture_output=True).returncode:
            self.skipTest("another host and domain name need a user namespace, which unshare "
                          "cannot make here (as in a chroot)")
        self.check_reproduced(["-all", "+domain_host"])


class MakeRun(unittest.TestCase):
    def test_names_a_display_without_server_before_building(self):
        # A display number whose sockets and TCP port have no server, held
        # so that none starts there meanwhile.
        dead = self.enterContext(dead_display())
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
        display, _ = read_state(os.environ["OOVA_XSERVER_STATE"])
        checked = subprocess.run([os.path.join(SOURCE, "scripts/check-display")],
                                 env=dict(os.environ, DISPLAY=display), capture_output=True, text=True)
        self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""))

    def test_reaches_a_tcp_display_over_tcp(self):
        # As ssh -X sets DISPLAY: localhost:N, a server that listens on TCP
        # port 6000 + N only, with no socket of this machine for N, where a
        # check of the local socket would find none or another server.
        number = self.start_tcp_only_server()
        self.assertFalse(os.path.exists(f"/tmp/.X11-unix/X{number}"))
        checked = subprocess.run([os.path.join(SOURCE, "scripts/check-display")],
                                 env=dict(os.environ, DISPLAY=f"localhost:{number}"),
                                 capture_output=True, text=True, timeout=30)
        self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""))

    def start_tcp_only_server(self):
        """Starts an Xvfb that listens on TCP alone, on a number that has no
        server, and returns the number. The server's own lock file holds the
        number; where another process took it between the look and the
        start, Xvfb ends at once and the next number is tried."""
        deadline = time.monotonic() + 30
        for number in range(900, 1000):
            if os.path.exists(LOCK.format(number)) or has_server(number):
                continue
            log = self.enterContext(tempfile.TemporaryFile())
            server = subprocess.Popen(["Xvfb", f":{number}", "-listen", "tcp", "-nolisten", "unix",
                                       "-nolisten", "local", "-screen", "0", "64x64x24"],
                                      stdin=subprocess.DEVNULL, stdout=log, stderr=log)
            self.addCleanup(server.wait)
            self.addCleanup(server.terminate)
            while port_is_free(6000 + number) and server.poll() is None:
                self.assertLess(time.monotonic(), deadline, "Xvfb did not listen within 30 s")
                time.sleep(0.05)
            if server.poll() is None:
                return number
        self.fail("no display from :900 to :999 was free for a TCP server")

    def test_only_an_x_server_s_answer_counts(self):
        # A socket that answers the set-up request: as an X server that keeps
        # us out does ("failed", protocol 11.0, no reason), or as a web
        # server does.
        for answer, answers_as_x in ((struct.pack("=BBHHH", 0, 0, 11, 0, 0), True),
                                     (b"HTTP/1.0 400 Bad Request\r\n\r\n", False)):
            with self.subTest(answer=answer), tempfile.TemporaryDirectory() as work, \
                    socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as listener:
                listener.bind(os.path.join(work, "x:0"))
                listener.listen(1)
                listener.settimeout(30)

                def serve():
                    connection, _ = listener.accept()
                    with connection:
                        connection.recv(12)
                        connection.sendall(answer)
                server = threading.Thread(target=serve)
                server.start()
                display = os.path.join(work, "x:0")
                checked = subprocess.run([os.path.join(SOURCE, "scripts/check-display")],
                                         env=dict(os.environ, DISPLAY=display),
                                         capture_output=True, text=True, timeout=30)
                server.join()
                said = "" if answers_as_x else (f"DISPLAY names {display}, where no X server "
                                                "answers, so oova cannot open its windows.\n")
                self.assertEqual((checked.returncode != 0, checked.stderr), (not answers_as_x, said))


if __name__ == "__main__":
    unittest.main()
