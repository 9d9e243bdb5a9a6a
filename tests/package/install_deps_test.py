# SPDX-License-Identifier: MIT
"""scripts/install-deps against stand-ins of dpkg-query, apt-get, apt-config
and id: which packages it takes from debian/control's Build-Depends and
asks apt-get for, on a machine with a second architecture among others, and
how it waits for another package manager's locks. Nothing is installed."""
import fcntl
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

SOURCE = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
ARCH = "amd64"

# dpkg-query -W as dpkg answers it, over the database in the JSON file
# named by FAKE_DPKG_DB: each instance of a package, per architecture, is
# printed with the format, so that a format without a newline runs two
# instances of one name together, as on a multi-arch machine.
DPKG_QUERY = textwrap.dedent("""\
    #!/usr/bin/env python3
    import json, os, re, sys
    db = json.load(open(os.environ["FAKE_DPKG_DB"]))
    args = sys.argv[1:]
    fmt = "${binary:Package}\\t${Version}\\n"
    names = []
    for arg in args:
        if arg.startswith(("-f=", "--showformat=")):
            fmt = arg.split("=", 1)[1]
        elif not arg.startswith("-"):
            names.append(arg)
    fmt = fmt.replace("\\\\n", "\\n")
    def show(p):
        fields = dict(p, **{"db:Status-Status": p["Status"]})
        sys.stdout.write(re.sub(r"\\$\\{([^}]+)\\}", lambda m: fields.get(m.group(1), ""), fmt))
    found = set()
    for p in db:
        if not names or p["Package"] in names or f"{p['Package']}:{p['Architecture']}" in names:
            show(p)
            found.add(p["Package"])
    missing = [n for n in names if n.split(":")[0] not in found]
    for n in missing:
        print(f"dpkg-query: no packages found matching {n}", file=sys.stderr)
    sys.exit(1 if missing else 0)
    """)


def package(name, version="1.0", arch=ARCH, status="installed", provides=""):
    return {"Package": name, "Architecture": arch, "Version": version,
            "Status": status, "Provides": provides}


def this_machine_with_i386():
    """This machine's installed packages, each library that can be installed
    for two architectures (Multi-Arch: same) installed for i386 as well."""
    listing = subprocess.run(
        ["dpkg-query", "-W", "-f=${Package}\t${Architecture}\t${Version}\t"
         "${db:Status-Status}\t${Provides}\t${Multi-Arch}\n"],
        capture_output=True, text=True).stdout
    db = []
    for line in listing.splitlines():
        name, arch, version, status, provides, multi_arch = line.split("\t")
        db.append(package(name, version, arch, status, provides))
        if multi_arch == "same" and status == "installed":
            db.append(package(name, version, "i386", status, provides))
    return db


class Machine:
    """A scratch copy of install-deps beside a debian/control of its own,
    and stand-ins on PATH: dpkg-query over a given database, an apt-get that
    logs its arguments, apt-config naming scratch lock folders, and id."""

    def __init__(self, test, work, db, build_depends=None, uid=0):
        self.test = test
        self.work = work
        os.makedirs(os.path.join(work, "scripts"))
        os.makedirs(os.path.join(work, "debian"))
        shutil.copy(os.path.join(SOURCE, "scripts/install-deps"), os.path.join(work, "scripts"))
        control = os.path.join(work, "debian/control")
        if build_depends is None:
            shutil.copy(os.path.join(SOURCE, "debian/control"), control)
        else:
            with open(control, "w") as f:
                f.write(f"Source: x\nBuild-Depends: {build_depends}\n\nPackage: x\n")
        self.bin = os.path.join(work, "bin")
        os.makedirs(self.bin)
        self.lists = os.path.join(work, "lists")
        self.admin = os.path.join(work, "dpkg")
        for folder in (self.lists, self.admin):
            os.makedirs(folder)
            open(os.path.join(folder, "lock"), "w").close()
        open(os.path.join(self.admin, "lock-frontend"), "w").close()
        self.apt_log = os.path.join(work, "apt-get.log")
        self.db = os.path.join(work, "db.json")
        with open(self.db, "w") as f:
            json.dump(db, f)
        self.tool("dpkg-query", DPKG_QUERY)
        self.tool("dpkg", f'#!/bin/sh\n[ "$1" = --print-architecture ] && echo {ARCH} && exit\n'
                          'exec /usr/bin/dpkg "$@"\n')
        self.tool("apt-get", f'#!/bin/sh\necho "$*" >>{self.apt_log}\n')
        self.tool("apt-config", f"#!/bin/sh\necho \"lists='{self.lists}/'\"\n"
                                f"echo \"admin='{self.admin}/status'\"\n"
                                f"echo \"archives='{work}/archives/'\"\n")
        self.tool("id", f"#!/bin/sh\necho {uid}\n")

    def tool(self, name, script):
        path = os.path.join(self.bin, name)
        with open(path, "w") as f:
            f.write(script)
        os.chmod(path, 0o755)

    def install_deps(self, purpose, path=None, **environment):
        env = dict(PATH=path or f"{self.bin}:/usr/bin:/bin", FAKE_DPKG_DB=self.db, **environment)
        return subprocess.run(["/bin/bash", os.path.join(self.work, "scripts/install-deps"), purpose],
                              env=env, capture_output=True, text=True, timeout=60)

    def apt_calls(self):
        if not os.path.exists(self.apt_log):
            return []
        with open(self.apt_log) as f:
            return [line.split() for line in f]

    def installed_by_apt(self):
        """The packages apt-get install was asked for, after apt-get update."""
        calls = self.apt_calls()
        if not calls:
            return None
        update, install = (call[call.index(word):] for call, word in zip(calls, ("update", "install")))
        self.test.assertEqual((len(calls), update), (2, ["update", "-q"]))
        return [word for word in install[1:] if not word.startswith("-")]


# A machine with what make run needs beside Build-Depends.
BASE = [package("g++"), package("make"), package("libgl1-mesa-dri"), package("build-essential")]


class InstallDeps(unittest.TestCase):
    def test_a_second_architecture_leaves_an_installed_machine_alone(self):
        # As make test ran install-deps test here first, this machine holds
        # everything; with the libraries installed for i386 as well, as a
        # desktop for games has them, nothing is missing still.
        db = this_machine_with_i386()
        with tempfile.TemporaryDirectory() as work:
            probe = Machine(self, work, db)
            self.assertIn("installedinstalled", subprocess.run(
                [os.path.join(probe.bin, "dpkg-query"), "-W", "-f=${db:Status-Status}",
                 "libgl1-mesa-dri"],
                env=dict(os.environ, FAKE_DPKG_DB=probe.db), capture_output=True, text=True).stdout,
                "the stand-in does not answer as dpkg-query does on a multi-arch machine")
        for purpose in ("run", "test", "package"):
            with self.subTest(purpose=purpose), tempfile.TemporaryDirectory() as work:
                machine = Machine(self, work, db)
                done = machine.install_deps(purpose)
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, "", ""))
                self.assertEqual(machine.apt_calls(), [])

    def test_reads_build_depends_as_a_build_machine_does(self):
        debhelper = package("debhelper", "13.11.4", "all",
                            provides="debhelper-compat (= 12), debhelper-compat (= 13), dh-sequence-x")
        # (purpose, Build-Depends, installed beside BASE, what apt-get installs;
        # None: apt-get does not run)
        cases = [
            ("package", "libfoo-dev | libbar-dev", [package("libbar-dev")], None),
            ("package", "libfoo-dev | libbar-dev,", [], ["libfoo-dev"]),
            ("package", "libfoo-dev:native, tool:any", [package("libfoo-dev"), package("tool")], None),
            # Only the i386 instance is installed: the build needs this one's.
            ("package", "libfoo-dev", [package("libfoo-dev", arch="i386")], ["libfoo-dev"]),
            ("package", "libfoo-dev", [package("libfoo-dev", status="config-files")], ["libfoo-dev"]),
            ("package", "cmake (>= 3.13)", [package("cmake", "3.25.1-1")], None),
            ("package", "cmake (>= 3.28~)", [package("cmake", "3.25.1-1")], ["cmake"]),
            ("package", "debhelper-compat (= 13)", [debhelper], None),
            ("package", "debhelper-compat (= 14)", [debhelper], ["debhelper-compat"]),
            ("package", "dh-sequence-x", [debhelper], None),
            ("package", "a [i386], b [!i386], c [linux-any], d [!amd64], e [amd64 arm64]",
             [], ["b", "c", "e"]),
            # Tests' packages, for make test and the package build, not for
            # make run; nor does make run take the packaging tools.
            ("run", "libgtest-dev <!nocheck>, debhelper-compat (= 13), dh-exec, appstream, cmake",
             [], ["cmake"]),
            ("package", "libgtest-dev <!nocheck>, gcc-arm <cross !nocheck>", [], ["libgtest-dev"]),
            ("package", "x <!nocheck> <cross>, y <!nocheck> [i386]", [], ["x"]),
        ]
        for purpose, build_depends, installed, expected in cases:
            with self.subTest(purpose=purpose, build_depends=build_depends), \
                    tempfile.TemporaryDirectory() as work:
                machine = Machine(self, work, BASE + installed, build_depends)
                done = machine.install_deps(purpose)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(machine.installed_by_apt(), expected)
                self.assertEqual(done.stdout, f"Installing: {' '.join(expected)}\n" if expected else "")
        with tempfile.TemporaryDirectory() as work:
            # The build profile of the package build is the one it is run with.
            machine = Machine(self, work, BASE, "libgtest-dev <!nocheck>, cmake")
            machine.install_deps("package", DEB_BUILD_PROFILES="nocheck")
            self.assertEqual(machine.installed_by_apt(), ["cmake"])

    def test_a_user_who_cannot_install_is_told_what_to_run(self):
        # Not root, and no sudo on PATH: the system's tools without it.
        with tempfile.TemporaryDirectory() as work:
            machine = Machine(self, work, BASE, "libfoo-dev", uid=1000)
            tools = os.path.join(work, "tools")
            os.makedirs(tools)
            for folder in ("/usr/bin", "/bin"):
                for name in os.listdir(folder):
                    if name != "sudo" and not os.path.exists(os.path.join(tools, name)):
                        os.symlink(os.path.join(folder, name), os.path.join(tools, name))
            done = machine.install_deps("package", path=f"{machine.bin}:{tools}")
            self.assertEqual((done.returncode, done.stdout), (1, ""))
            self.assertEqual(done.stderr.splitlines(), [
                "These packages are missing and this user cannot install them. As root, run:",
                "  apt-get update && apt-get install -y libfoo-dev"])
            self.assertEqual(machine.apt_calls(), [])


def hold_lock(path, seconds):
    """Another process that holds an fcntl lock on path, as apt and dpkg
    take theirs, for the given time; returns once it holds it."""
    holder = subprocess.Popen(
        [sys.executable, "-c", "import fcntl, sys, time\n"
         "f = open(sys.argv[1], 'w'); fcntl.lockf(f, fcntl.LOCK_EX)\n"
         "print('held', flush=True); time.sleep(float(sys.argv[2]))", path, str(seconds)],
        stdout=subprocess.PIPE, text=True)
    assert holder.stdout.readline() == "held\n"
    return holder


class Locks(unittest.TestCase):
    def test_waits_for_the_lock_another_package_manager_holds(self):
        for lock in ("lists/lock", "dpkg/lock-frontend"):
            with self.subTest(lock=lock), tempfile.TemporaryDirectory() as work:
                machine = Machine(self, work, BASE, "libfoo-dev")
                # apt-get notes whether the lock was still held when it ran.
                path = os.path.join(work, lock)
                machine.tool("apt-get", textwrap.dedent(f"""\
                    #!/usr/bin/env python3
                    import fcntl, sys
                    f = open({path!r}, "w")
                    try:
                        fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
                        held = ""
                    except OSError:
                        held = "while held "
                    open({machine.apt_log!r}, "a").write(held + " ".join(sys.argv[1:]) + "\\n")
                    """))
                holder = hold_lock(path, 3)
                started = time.monotonic()
                done = machine.install_deps("package")
                holder.wait()
                holder.stdout.close()
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertGreater(time.monotonic() - started, 2)
                installing, *waiting = done.stdout.splitlines()
                self.assertEqual(installing, "Installing: libfoo-dev")
                self.assertEqual(len(waiting), 1, done.stdout)
                self.assertRegex(waiting[0], r"^Waiting for another package manager to finish: "
                                             rf"\S*python\S* -c .* \(pid {holder.pid}\) holds "
                                             rf"{re.escape(path)}\.$")
                with open(machine.apt_log) as f:
                    self.assertNotIn("while held", f.read())
                self.assertEqual(machine.installed_by_apt(), ["libfoo-dev"])

    def test_gives_up_saying_who_holds_the_lock_and_what_to_run(self):
        with tempfile.TemporaryDirectory() as work:
            machine = Machine(self, work, BASE, "libfoo-dev")
            path = os.path.join(work, "dpkg/lock")
            holder = hold_lock(path, 30)
            try:
                done = machine.install_deps("package", OOVA_APT_WAIT="2")
            finally:
                holder.kill()
                holder.wait()
                holder.stdout.close()
            self.assertEqual(done.returncode, 1)
            self.assertEqual(machine.apt_calls(), [])
            said = done.stderr.splitlines()
            self.assertRegex(said[0], rf"^Gave up after waiting 2 s: \S*python\S* -c .* "
                                      rf"\(pid {holder.pid}\) still holds {re.escape(path)}\. "
                                      rf".*ps -fp {holder.pid}.*then run this again")
            self.assertEqual(said[1:], ["  apt-get update && apt-get install -y libfoo-dev"])


if __name__ == "__main__":
    unittest.main()
