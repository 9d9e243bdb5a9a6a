# SPDX-License-Identifier: MIT
"""scripts/install-deps with the real apt-get, on a machine made of files:
an apt configuration of its own (APT_CONFIG, so that none of the host's
applies), a dpkg status database with a second architecture and a package
whose triggers are pending, and a file: repository. It runs as an ordinary
user, so apt only simulates; its sudo is a stand-in that lets apt-get update
fill the machine's lists and logs every other call without running it."""
import concurrent.futures
import json
import os
import pwd
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import textwrap
import threading
import unittest
from pathlib import Path

from apt_files import apt_configuration

SOURCE = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
# The user the tests run install-deps as; when they run as root, nobody.
USER = pwd.getpwnam("nobody") if os.geteuid() == 0 else None

# What dpkg has installed. What make run and the package build add to
# Build-Depends is here, so that the cases below need only what they name.
STATUS = """\
Package: build-essential
Status: install ok installed
Architecture: amd64
Version: 12.9

Package: g++
Status: install ok installed
Architecture: amd64
Version: 4:12.2.0-3

Package: make
Status: install ok installed
Architecture: amd64
Version: 4.3-4.1

Package: libgl1-mesa-dri
Status: install ok installed
Architecture: amd64
Multi-Arch: same
Version: 22.3.6-1

Package: man-db
Status: install ok triggers-pending
Architecture: amd64
Version: 2.11.2-2
Triggers-Pending: /usr/share/man

Package: libbar
Status: install ok installed
Architecture: amd64
Multi-Arch: same
Version: 1.0

Package: libbar
Status: install ok installed
Architecture: i386
Multi-Arch: same
Version: 1.0

Package: libfoo
Status: install ok installed
Architecture: i386
Multi-Arch: same
Version: 1.0

Package: libold
Status: deinstall ok config-files
Architecture: amd64
Version: 1.0

Package: cmake
Status: install ok installed
Architecture: amd64
Version: 3.25.1-1

Package: debhelper
Status: install ok installed
Architecture: all
Version: 13.11.4
Provides: debhelper-compat (= 12), debhelper-compat (= 13), dh-sequence-x
"""

# What the repository offers.
PACKAGES = """\
Package: libfoo
Architecture: amd64
Multi-Arch: same
Version: 1.0
Filename: pool/libfoo_amd64.deb
Size: 1000

Package: libfoo
Architecture: i386
Multi-Arch: same
Version: 1.0
Filename: pool/libfoo_i386.deb
Size: 1000

Package: libold
Architecture: amd64
Version: 1.0
Filename: pool/libold_amd64.deb
Size: 1000

Package: cmake
Architecture: amd64
Version: 3.28.1-1
Filename: pool/cmake_amd64.deb
Size: 1000

Package: libqux
Architecture: amd64
Version: 1.0
Depends: libqux-data
Filename: pool/libqux_amd64.deb
Size: 1000

Package: libqux-data
Architecture: all
Version: 1.0
Filename: pool/libqux-data_all.deb
Size: 1000

Package: libquux
Architecture: amd64
Version: 1.0
Filename: pool/libquux_amd64.deb
Size: 1000

Package: libquux
Architecture: i386
Version: 1.0
Filename: pool/libquux_i386.deb
Size: 1000
"""

# sudo as the tests have it: apt-get update runs, against the machine's
# repository; every call is logged, with the locks that another process
# held when it came.
SUDO = """\
#!/usr/bin/env python3
import fcntl, json, os, sys
held = []
for lock in {locks!r}:
    with open(lock, "a") as f:
        try:
            fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            held.append(lock)
with open({log!r}, "a") as log:
    log.write(json.dumps(dict(argv=sys.argv[1:], held=held)) + "\\n")
if "update" in sys.argv:
    os.execvp(sys.argv[1], sys.argv[1:])
"""


class Machine:
    """A scratch copy of install-deps beside a debian/control whose source
    paragraph is given, and the machine's apt configuration, dpkg database
    and repository, all owned by the user that install-deps runs as."""

    def __init__(self, work, source, lists=True, status=STATUS, packages=PACKAGES):
        self.work = work
        self.apt_config = os.path.join(work, "apt.conf")
        self.log = os.path.join(work, "sudo.log")
        self.bin = os.path.join(work, "bin")
        for folder in ("scripts", "debian", "bin", "repo", "etc/apt.conf.d", "etc/sources.list.d",
                       "etc/preferences.d", "dpkg", "lists/partial", "cache/archives/partial",
                       "state", "log"):
            os.makedirs(os.path.join(work, folder))
        shutil.copy(os.path.join(SOURCE, "scripts/install-deps"), os.path.join(work, "scripts"))
        self.locks = {name: os.path.join(work, name) for name in
                      ("dpkg/lock-frontend", "dpkg/lock", "lists/lock", "cache/archives/lock")}
        files = {
            "debian/control": source + "\nPackage: x\nArchitecture: any\n",
            "dpkg/status": status,
            "repo/Packages": packages,
            "etc/sources.list": f"deb [trusted=yes] file:{work}/repo ./\n",
            "bin/sudo": SUDO.format(locks=list(self.locks.values()), log=self.log),
            "apt.conf": apt_configuration(work, ("amd64", "i386")),
        }
        for name, text in files.items():
            with open(os.path.join(work, name), "w") as f:
                f.write(text)
        for lock in self.locks.values():
            open(lock, "w").close()
        # The repository's Release, which tells apt which indices it has.
        with open(os.path.join(work, "repo/Release"), "w") as release:
            subprocess.run(["apt-ftparchive", "release", "."], cwd=os.path.join(work, "repo"),
                           stdout=release, check=True)
        os.chmod(os.path.join(work, "bin/sudo"), 0o755)
        if USER:
            for folder, folders, names in os.walk(work):
                for name in [folder] + [os.path.join(folder, n) for n in folders + names]:
                    os.chown(name, USER.pw_uid, USER.pw_gid)
        if lists:
            self.run(["apt-get", "update", "-qq"], check=True)

    def env(self, **environment):
        return {"PATH": f"{self.bin}:/usr/bin:/bin", "APT_CONFIG": self.apt_config, **environment}

    def as_user(self):
        return dict(user=USER.pw_uid, group=USER.pw_gid, extra_groups=[]) if USER else {}

    def run(self, argv, **options):
        return subprocess.run(argv, env=self.env(), capture_output=True, text=True, timeout=60,
                              **self.as_user(), **options)

    def start_install_deps(self, purpose, **environment):
        return subprocess.Popen(["/bin/bash", os.path.join(self.work, "scripts/install-deps"), purpose],
                                env=self.env(**environment), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, **self.as_user())

    def install_deps(self, purpose, **environment):
        running = self.start_install_deps(purpose, **environment)
        out, err = running.communicate(timeout=60)
        return subprocess.CompletedProcess(running.args, running.returncode, out, err)

    def calls(self):
        """The calls sudo was asked for, each its arguments and the locks held."""
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return [json.loads(line) for line in f]

    def simulate(self, command):
        """The packages that the apt-get command would install here."""
        done = self.run([command[0], "-s", "-o", "APT::Get::Show-User-Simulation-Note=false",
                         *command[1:]])
        assert done.returncode == 0, done.stdout + done.stderr
        return sorted(line.split()[1] for line in done.stdout.splitlines() if line.startswith("Inst "))


def installing(test, done):
    """The packages that install-deps names as those it installs, and how
    many more it says they need."""
    said = [line for line in done.stdout.splitlines() if line.startswith("Installing: ")]
    test.assertEqual(len(said), 1, done.stdout)
    match = re.fullmatch(r"Installing: ([^,]+?)(?:, and (\d+) packages? they need)?", said[0])
    test.assertIsNotNone(match, said[0])
    return sorted(match[1].split()), int(match[2] or 0)


def without_sudo(work):
    """A PATH of the system's programs, sudo left out."""
    tools = os.path.join(work, "tools")
    if os.path.exists(tools):
        return tools
    os.makedirs(tools)
    for folder in ("/usr/bin", "/bin"):
        for name in os.listdir(folder):
            if name != "sudo" and not os.path.lexists(os.path.join(tools, name)):
                os.symlink(os.path.join(folder, name), os.path.join(tools, name))
    return tools


def check_installs(test, machine, done, expected):
    """install-deps named what apt installs, updated the lists first, and
    asked sudo for an apt-get that installs just that, while no other
    process held a lock."""
    test.assertEqual(done.returncode, 0, done.stdout + done.stderr)
    named, more = installing(test, done)
    update, install = machine.calls()
    test.assertIn("update", update["argv"])
    test.assertEqual((update["held"], install["held"]), ([], []))
    test.assertEqual(machine.simulate(install["argv"]), expected)
    test.assertLessEqual(set(named), set(expected))
    test.assertEqual(len(named) + more, len(expected), (named, more))
    return named, more


class AptDecides(unittest.TestCase):
    def test_what_is_missing_is_what_apt_would_install(self):
        # (purpose, Build-Depends, environment, what is installed; None:
        # nothing, and no sudo)
        cases = [
            ("package", "libbar", {}, None),  # installed for two architectures
            ("package", "libfoo:i386", {}, None),
            ("package", "libfoo", {}, ["libfoo"]),  # installed for the other architecture only
            ("package", "man-db", {}, None),  # installed, its triggers pending
            ("package", "libold", {}, ["libold"]),  # removed, its configuration kept
            ("package", "libqux | libbar", {}, None),
            ("package", "libqux | libquux", {}, ["libqux", "libqux-data"]),
            ("package", "cmake (>= 3.13)", {}, None),
            ("package", "cmake (>= 3.28~)", {}, ["cmake"]),
            ("package", "debhelper-compat (= 13), dh-sequence-x", {}, None),
            ("package", "libqux [i386], libquux [!i386], libfoo [amd64 arm64]", {},
             ["libfoo", "libquux"]),
            ("package", "libquux:i386", {}, ["libquux:i386"]),
            ("package", "libquux <!nocheck>", {}, ["libquux"]),
            ("package", "libquux <!nocheck>", {"DEB_BUILD_PROFILES": "nocheck"}, None),
            ("package", "libquux <!nocheck> <cross>", {"DEB_BUILD_PROFILES": "nocheck"}, None),
            ("package", "libquux <!nocheck> <cross>", {"DEB_BUILD_PROFILES": "nocheck cross"},
             ["libquux"]),
            # make run takes neither the tests' packages nor the packaging
            # tools, whatever profiles the environment names.
            ("run", "debhelper-compat (= 14), dh-exec, appstream, libquux <!nocheck>, cmake (>= 3.28~)",
             {"DEB_BUILD_PROFILES": ""}, ["cmake"]),
        ]
        for purpose, build_depends, environment, expected in cases:
            with self.subTest(purpose=purpose, build_depends=build_depends, environment=environment), \
                    tempfile.TemporaryDirectory() as work:
                machine = Machine(work, f"Source: x\nBuild-Depends: {build_depends}\n")
                done = machine.install_deps(purpose, **environment)
                if expected is None:
                    self.assertEqual((done.returncode, done.stdout, done.stderr), (0, "", ""))
                    self.assertEqual(machine.calls(), [])
                else:
                    check_installs(self, machine, done, expected)

    def test_names_the_packages_of_the_relations_and_counts_what_they_need(self):
        with tempfile.TemporaryDirectory() as work:
            machine = Machine(work, "Source: x\nBuild-Depends: libqux | libquux\n")
            self.assertEqual(check_installs(self, machine, machine.install_deps("package"),
                                            ["libqux", "libqux-data"]), (["libqux"], 1))

    def test_reads_every_build_depends_field_of_the_source(self):
        source = textwrap.dedent("""\
            # A comment before the source paragraph
            Source: x
            Build-Depends: libfoo,
            # a comment in the field
                           cmake (>= 3.28~) <!nocheck>,
            Build-Depends-Indep: libqux,
            build-depends-arch: libquux
            """)
        with tempfile.TemporaryDirectory() as work:
            machine = Machine(work, source)
            check_installs(self, machine, machine.install_deps("package"),
                                ["cmake", "libfoo", "libquux", "libqux", "libqux-data"])

    def test_empty_lists_count_as_missing_until_updated(self):
        # A fresh machine: apt knows only what is installed, so a package to
        # install is not installable until apt-get update has run.
        with tempfile.TemporaryDirectory() as work:
            machine = Machine(work, "Source: x\nBuild-Depends: cmake (>= 3.28~)\n", lists=False)
            check_installs(self, machine, machine.install_deps("package"), ["cmake"])
        with tempfile.TemporaryDirectory() as work:
            machine = Machine(work, "Source: x\nBuild-Depends: cmake (>= 3.13)\n", lists=False)
            done = machine.install_deps("package")
            self.assertEqual((done.returncode, done.stdout, done.stderr), (0, "", ""))
            self.assertEqual(machine.calls(), [])

    def test_what_no_package_satisfies_fails_saying_what_to_run(self):
        with tempfile.TemporaryDirectory() as work:
            machine = Machine(work, "Source: x\nBuild-Depends: libnone, cmake (>= 3.28~)\n")
            done = machine.install_deps("package")
            self.assertEqual(done.returncode, 1)
            self.assertIn("libnone", done.stderr)  # apt's own word on it
            self.assertEqual(done.stderr.splitlines()[-2:], [
                "Installing failed. The packages needed are:",
                "  apt-get update && apt-get satisfy -y 'libnone, cmake (>= 3.28~), build-essential'"])
            self.assertEqual([call["argv"][-2:] for call in machine.calls()], [["update", "-q"]])


def told(test, machine, purpose, **environment):
    """The apt-get satisfy command that install-deps tells a user with no
    sudo to run as root, as its words; checks that it tells just that and
    asks nobody."""
    done = machine.install_deps(purpose, **environment, PATH=without_sudo(machine.work))
    test.assertEqual((done.returncode, done.stdout), (1, ""))
    first, command = done.stderr.splitlines()
    test.assertEqual(first, "These packages are missing and this user cannot install them. "
                            "As root, run:")
    test.assertEqual(machine.calls(), [])
    update, install = command.strip().split(" && ")
    test.assertEqual(update, "apt-get update")
    return shlex.split(install)


class CannotInstall(unittest.TestCase):
    """A user with no sudo is told the one command to run as root, and that
    command installs what is missing."""

    def test_the_command_installs_what_is_missing(self):
        with tempfile.TemporaryDirectory() as work:
            machine = Machine(work, "Source: x\nBuild-Depends: debhelper-compat (= 14), "
                                    "libquux <!nocheck>, libfoo, cmake (>= 3.13)\n")
            self.assertEqual(machine.simulate(told(self, machine, "run")), ["libfoo"])

    def test_each_purpose_asks_for_its_own(self):
        source = ("Source: x\nBuild-Depends: debhelper-compat (= 13), dh-exec, appstream, "
                  "libfoo, libgtest-dev <!nocheck>\n")
        build = ["libfoo", "libgtest-dev <!nocheck>"]
        packaging = ["debhelper-compat (= 13)", "dh-exec", "appstream"]
        # (purpose, environment, the build profiles told, relations among
        # those asked for, relations not among them)
        cases = [
            ("run", {"DEB_BUILD_PROFILES": "cross"}, "nocheck", build, packaging),
            ("shot", {}, "nocheck", build, packaging),
            ("bench", {}, "nocheck", build + ["libbenchmark-dev"], packaging),
            ("bench-full", {}, "nocheck", build + ["libbenchmark-dev"], packaging),
            ("test", {"DEB_BUILD_PROFILES": "nocheck"}, None,
             build + packaging + ["build-essential", "libbenchmark-dev"], []),
            ("package", {}, None, build + packaging + ["build-essential"], []),
            ("package", {"DEB_BUILD_PROFILES": "nocheck  cross"}, "nocheck,cross",
             build + packaging + ["build-essential"], []),
        ]
        with tempfile.TemporaryDirectory() as work:
            machine = Machine(work, source, lists=False)
            for purpose, environment, profiles, asked, not_asked in cases:
                with self.subTest(purpose=purpose, environment=environment):
                    command = told(self, machine, purpose, **environment)
                    self.assertEqual(command[:3], ["apt-get", "satisfy", "-y"])
                    options, relations = command[3:-1], command[-1].split(", ")
                    self.assertEqual(options, ["-P", profiles] if profiles else [])
                    self.assertEqual([r for r in asked if r not in relations], [])
                    self.assertEqual([r for r in not_asked if r in relations], [])


def relation_names(relations):
    """(name, version or None) of each package that relations name, its
    alternatives' included, as dpkg's own parser reads them."""
    parse = ('use Dpkg::Deps; my $d = deps_parse($ARGV[0], build_dep => 1) or die "unparsable\n";'
             'deps_iterate($d, sub { print "$_[0]{package} ", $_[0]{version} // "", "\n"; 1 })')
    done = subprocess.run(["perl", "-MDpkg::Deps", "-e", parse, relations], capture_output=True,
                          text=True, check=True)
    return [(line.split() + [None])[:2] for line in done.stdout.splitlines()]


def dummies(names):
    """A repository's Packages index that offers each (name, version), at
    least 1.0, as a package of its own that needs nothing else."""
    offered = {}
    for name, version in names:
        offered.setdefault(name, version or "1.0")
    return "".join(f"Package: {name}\nArchitecture: amd64\nVersion: {version}\n"
                   f"Filename: pool/{name}.deb\nSize: 1000\n\n"
                   for name, version in offered.items())


def lock_timeout(test, argv):
    """How long, in seconds, the apt-get command argv waits for dpkg's lock,
    as apt reads its -o options."""
    options = [word for option, value in zip(argv, argv[1:]) if option == "-o"
               for word in (option, value)]
    done = subprocess.run(["apt-config", *options, "shell", "timeout", "DPkg::Lock::Timeout"],
                          capture_output=True, text=True, check=True)
    found = re.fullmatch(r"timeout='(\d+)'\n", done.stdout)
    test.assertIsNotNone(found, f"{argv} sets no DPkg::Lock::Timeout")
    return int(found[1])


class EachPurpose(unittest.TestCase):
    """Each purpose with the real debian/control, on a machine that has no
    package at all and whose repository offers a package for every name
    that install-deps asks apt for: what apt would install for the call it
    makes is what that purpose runs, and nothing that it leaves out."""

    # Beside what builds oova, the packages of the tools that each make target
    # runs: what a fresh machine must get for it. The tests draw with Mesa, on
    # a private X server, drive the program through X input, record its GL
    # calls, run it under openbox, build and lint its package and read its
    # manual page; the benchmark and make shot draw on a private server too.
    COMPILER = ["g++", "make"]
    BUILD = ["cmake", "libglut-dev", "libglu1-mesa-dev", "libx11-dev"]
    DRAWS = ["libgl1-mesa-dri", "xvfb"]
    BENCH = DRAWS + ["libbenchmark-dev", "openbox"]
    TESTS = ["libgtest-dev", "libgmock-dev", "fonts-dejavu-core", "libxres-dev"]
    PACKAGING = ["debhelper-compat", "appstream"]
    # (purpose, among what apt installs, not among it)
    CASES = [
        ("run", COMPILER + BUILD + ["libgl1-mesa-dri"], TESTS + PACKAGING),
        ("shot", COMPILER + BUILD + DRAWS + ["imagemagick"], TESTS + PACKAGING),
        ("bench", COMPILER + BUILD + BENCH, TESTS + PACKAGING),
        ("bench-full", COMPILER + BUILD + BENCH + ["gnuplot-nox", "linux-perf", "binutils"],
         TESTS + PACKAGING),
        ("test", ["build-essential"] + BUILD + BENCH + TESTS + PACKAGING + [
            "x11-utils", "xdotool", "x11-apps", "wmctrl", "apitrace", "binutils", "devscripts",
            "lintian", "reprotest", "desktop-file-utils", "man-db", "apt-utils", "python3-pil"], []),
        ("package", ["build-essential"] + BUILD + TESTS + PACKAGING, []),
        ("try-release", ["mmdebstrap"], COMPILER + BUILD + TESTS + PACKAGING),
    ]

    def test_asks_apt_for_what_the_purpose_runs_and_waits_for_dpkg(self):
        control = (Path(SOURCE) / "debian/control").read_text()
        with tempfile.TemporaryDirectory() as work:
            empty = Machine(work, control, lists=False, status="")
            asked = {purpose: told(self, empty, purpose)[-1] for purpose, _, _ in self.CASES}
        names = [name for relations in asked.values() for name in relation_names(relations)]
        with tempfile.TemporaryDirectory() as work:
            machine = Machine(work, control, status="", packages=dummies(names))
            for purpose, among, not_among in self.CASES:
                with self.subTest(purpose=purpose):
                    done = machine.install_deps(purpose, OOVA_APT_WAIT="120")
                    self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                    install = machine.calls()[-1]["argv"]
                    installed = machine.simulate(install)
                    self.assertEqual([p for p in among if p not in installed], [])
                    self.assertEqual([p for p in not_among if p in installed], [])
                    self.assertTrue(0 < lock_timeout(self, install) <= 120, install)


class Remembers(unittest.TestCase):
    """Once apt has found nothing missing, install-deps answers the same
    question again without asking apt, and asks it again once anything that
    the answer depends on has changed."""

    SOURCE = "Source: x\nBuild-Depends: libquux <!nocheck>\n"
    STATUS = STATUS + textwrap.dedent("""
        Package: libquux
        Status: install ok installed
        Architecture: amd64
        Version: 1.0
        """)

    def machine(self, work):
        """A machine that has everything, and an apt-get that logs its calls."""
        machine = Machine(work, self.SOURCE, status=self.STATUS)
        logged = os.path.join(machine.bin, "apt-get")
        with open(logged, "w") as f:
            f.write(f"#!/bin/sh\necho \"$*\" >>{work}/apt-get.log\nexec /usr/bin/apt-get \"$@\"\n")
        os.chmod(logged, 0o755)
        if USER:
            os.chown(logged, USER.pw_uid, USER.pw_gid)
        return machine

    def asked_apt(self, machine, purpose, **environment):
        """Runs install-deps; whether it ran apt-get, with the calls sudo got."""
        log = os.path.join(machine.work, "apt-get.log")
        if os.path.exists(log):
            os.remove(log)
        done = machine.install_deps(purpose, **environment)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return os.path.exists(log)

    def edit(self, path, change):
        with open(path) as f:
            text = f.read()
        with open(path, "w") as f:
            f.write(change(text))

    def test_asks_again_only_once_what_the_answer_depends_on_has_changed(self):
        def touched(machine):
            for path in ("debian/control", "scripts/install-deps", "dpkg/status"):
                os.utime(os.path.join(machine.work, path), (0, 0))

        def edited(path, change):
            return lambda machine: self.edit(os.path.join(machine.work, path), change)

        installed = ("Package: libnew\nStatus: install ok installed\nArchitecture: all\n"
                     "Version: 1\n\n")
        # (what changes, the purpose then, its environment, whether apt is asked)
        cases = [
            ("nothing", None, "package", {}, False),
            ("the files' times alone", touched, "package", {}, False),
            ("debian/control", edited("debian/control", lambda text: text.replace(
                "libquux <!nocheck>", "libquux <!nocheck>, libbar")), "package", {}, True),
            ("install-deps itself", edited("scripts/install-deps", lambda text: text + "\n"),
             "package", {}, True),
            ("the purpose", None, "run", {}, True),
            ("the build profiles", None, "package", {"DEB_BUILD_PROFILES": "nocheck"}, True),
            ("what dpkg has installed", edited("dpkg/status", lambda text: installed + text),
             "package", {}, True),
        ]
        for change, make, purpose, environment, asked in cases:
            with self.subTest(change=change), tempfile.TemporaryDirectory() as work:
                machine = self.machine(work)
                self.assertTrue(self.asked_apt(machine, "package"))
                if make:
                    make(machine)
                self.assertEqual(self.asked_apt(machine, purpose, **environment), asked)
                self.assertEqual(machine.calls(), [])

    def test_installs_a_package_removed_since(self):
        with tempfile.TemporaryDirectory() as work:
            machine = self.machine(work)
            self.assertTrue(self.asked_apt(machine, "package"))
            self.assertFalse(self.asked_apt(machine, "package"))
            # dpkg's removal rewrites its status file, with the times unchanged
            # if it comes within a second.
            status = os.path.join(work, "dpkg/status")
            times = os.stat(status)
            self.edit(status, lambda text: text.replace(self.STATUS[len(STATUS):], ""))
            os.utime(status, ns=(times.st_atime_ns, times.st_mtime_ns))
            check_installs(self, machine, machine.install_deps("package"), ["libquux"])
            # What sudo's install did not install is still missing next time.
            self.assertTrue(self.asked_apt(machine, "package"))


def hold_lock(path):
    """Another process that holds an fcntl lock on path, as apt and dpkg
    take theirs, until its input is closed; returns once it holds it."""
    holder = subprocess.Popen(
        [sys.executable, "-c", "import fcntl, sys\n"
         "f = open(sys.argv[1], 'w'); fcntl.lockf(f, fcntl.LOCK_EX)\n"
         "print('held', flush=True); sys.stdin.read()", path],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    assert holder.stdout.readline() == "held\n"
    return holder


def release(holder):
    holder.stdin.close()
    holder.wait()
    holder.stdout.close()


class Locks(unittest.TestCase):
    SOURCE = "Source: x\nBuild-Depends: cmake (>= 3.28~)\n"

    def holder_named(self, holder, holds, path):
        return rf"\S*python\S* -c .* \(pid {holder.pid}\) {holds} {re.escape(path)}\."

    def wait_for(self, lock, work):
        """Runs install-deps on a machine in work while another process holds
        its lock, and lets the lock go once install-deps says that it waits.
        Returns the machine, the holder, what install-deps said first, the
        calls sudo got meanwhile and how install-deps ended."""
        machine = Machine(work, self.SOURCE)
        holder = hold_lock(machine.locks[lock])
        running = machine.start_install_deps("package")
        timer = threading.Timer(60, running.kill)
        timer.start()
        try:
            waiting = running.stdout.readline()
            calls_while_held = machine.calls()
        finally:
            release(holder)
            out, err = running.communicate()
            timer.cancel()
        done = subprocess.CompletedProcess(running.args, running.returncode, out, err)
        return machine, holder, waiting, calls_while_held, done

    def test_waits_for_the_lock_another_package_manager_holds(self):
        # Each lock on a machine of its own, side by side: install-deps
        # sleeps between its looks at the locks.
        locks = ("dpkg/lock-frontend", "dpkg/lock", "lists/lock")
        works = [self.enterContext(tempfile.TemporaryDirectory()) for _ in locks]
        with concurrent.futures.ThreadPoolExecutor(len(locks)) as pool:
            runs = list(pool.map(self.wait_for, locks, works))
        for lock, (machine, holder, waiting, calls_while_held, done) in zip(locks, runs):
            with self.subTest(lock=lock):
                self.assertRegex(waiting, "^Waiting for another package manager to finish: "
                                          + self.holder_named(holder, "holds", machine.locks[lock])
                                          + "\n$")
                self.assertEqual(calls_while_held, [])
                check_installs(self, machine, done, ["cmake"])

    def test_gives_up_saying_who_holds_the_lock_and_what_to_run(self):
        with tempfile.TemporaryDirectory() as work:
            machine = Machine(work, self.SOURCE)
            path = machine.locks["dpkg/lock"]
            holder = hold_lock(path)
            try:
                done = machine.install_deps("package", OOVA_APT_WAIT="1")
            finally:
                release(holder)
            self.assertEqual((done.returncode, machine.calls()), (1, []))
            said = done.stderr.splitlines()
            self.assertRegex(said[0], "^Gave up after waiting 1 s: "
                                      + self.holder_named(holder, "still holds", path)
                                      + rf" .*ps -fp {holder.pid}.*then run this again")
            self.assertEqual(said[1:], [
                "  apt-get update && apt-get satisfy -y 'cmake (>= 3.28~), build-essential'"])


if __name__ == "__main__":
    unittest.main()
