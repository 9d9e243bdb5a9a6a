# SPDX-License-Identifier: MIT
"""scripts/try-release without a real root: a stand-in mmdebstrap first on
PATH records its arguments and, as mmdebstrap does, writes the suite lines
it is given into a stub root's sources list and runs the customize hook on
that root, which holds bash and env alone. The machine's apt sources are a
file: mirror and a security site of files, through an apt configuration of
their own (APT_CONFIG), which feed try-release's apt-get indextargets and
apt-helper download-file. try-release needs root, and so does this."""
import email.utils
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from apt_files import apt_configuration

SOURCE = Path(__file__).resolve().parents[2]
# The release tried, which the machine does not run itself.
RELEASE = "nextrelease"

# mmdebstrap as try-release calls it, in try-release's own namespaces: the
# arguments are logged; the root is the stub's copy with the suite lines as
# its sources list; the customize hook runs with the root as its argument and
# MMDEBSTRAP_HOOK naming it, or through sh where it is not a program. What
# the command left in the root's /root/out is kept for the test.
MMDEBSTRAP = """\
#!{python}
import json, os, shutil, subprocess, sys
with open({log!r}, "a") as log:
    log.write(json.dumps(sys.argv[1:]) + "\\n")
if os.path.exists({fail!r}):
    sys.exit(1)
options = [a for a in sys.argv[1:] if a.startswith("--")]
suite, root, *mirrors = [a for a in sys.argv[1:] if not a.startswith("--")]
shutil.copytree({stub!r}, root, symlinks=True, dirs_exist_ok=True)
with open(os.path.join(root, "etc/apt/sources.list"), "w") as f:
    f.write("".join(m + "\\n" for m in mirrors))
for option in options:
    if option.startswith("--customize-hook="):
        hook = option.partition("=")[2]
        argv = [hook, root] if os.access(hook, os.X_OK) else ["sh", "-c", hook, "exec", root]
        if subprocess.run(argv, env=dict(os.environ, MMDEBSTRAP_HOOK="customize"),
                          pass_fds=(3, 4)).returncode:
            sys.exit(1)
if os.path.isdir(os.path.join(root, "root/out")):
    shutil.copytree(os.path.join(root, "root/out"), {out!r})
"""

# What the command tried reports, with bash's builtins alone: the commit that
# its working directory holds and its environment.
REPORT = ('read -r head < .git/HEAD; '
          'printf "%s\\n" "$PWD" "$head" > /root/out/where; declare -px > /root/out/env; ')


def release_file(suite, valid_until=None):
    """A Release file's fields of a suite, dated now."""
    fields = [f"Suite: {suite}", f"Codename: {suite}",
              f"Date: {email.utils.formatdate(time.time(), usegmt=True)}"]
    if valid_until is not None:
        fields.append(f"Valid-Until: {email.utils.formatdate(valid_until, usegmt=True)}")
    return "\n".join(fields) + "\n"


def copy_program(path, root):
    """Copies a program and the libraries it loads into root at their paths."""
    listed = subprocess.run(["ldd", path], capture_output=True, text=True, check=True).stdout
    files = [path] + [word for line in listed.splitlines() for word in line.split()
                      if word.startswith("/")]
    for file in files:
        target = os.path.join(root, file.lstrip("/"))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy(os.path.realpath(file), target)


def stub_root(root):
    """The smallest root that the hook and a bash command can run in: the
    folders that the hook writes to, the file that it removes, and bash and
    env with their libraries, behind the merged /usr of this machine."""
    for folder in ("etc/apt/apt.conf.d", "dev/shm", "root/out", "usr"):
        os.makedirs(os.path.join(root, folder))
    for name in ("bin", "sbin", "lib", "lib32", "lib64", "libx32"):
        if os.path.islink("/" + name):
            os.makedirs(os.path.join(root, "usr", name), exist_ok=True)
            os.symlink(os.readlink("/" + name), os.path.join(root, name))
    for name, text in (("etc/debian_version", "stub\n"),
                       ("etc/apt/apt.conf.d/00mmdebstrap", "")):
        Path(root, name).write_text(text)
    for program in ("/bin/bash", "/usr/bin/env"):
        copy_program(program, root)


@unittest.skipUnless(os.geteuid() == 0, "try-release needs root for mmdebstrap, chroot and mount")
class TryRelease(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        os_release = dict(line.split("=", 1) for line in
                          Path("/etc/os-release").read_text().splitlines() if "=" in line)
        cls.own = os_release.get("VERSION_CODENAME", "").strip('"')
        if not cls.own:
            raise unittest.SkipTest("this machine's /etc/os-release names no release")
        # try-release keeps mmdebstrap's mounts from this machine's in a mount
        # namespace whose mounts propagate nowhere, which a chroot (where / is
        # no mount point) cannot make.
        private = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                                 capture_output=True, text=True)
        if private.returncode != 0:
            raise unittest.SkipTest(f"try-release cannot keep its mounts apart here:"
                                    f" {private.stderr.strip()}")
        cls.stub = tempfile.mkdtemp(prefix="oova-stub-root-")
        stub_root(cls.stub)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.stub)

    def start(self):
        """A new machine for a case: its scratch folder, a checkout of
        try-release alone, and the stand-in mmdebstrap."""
        self.work = self.enterContext(tempfile.TemporaryDirectory(prefix="oova-try-release-"))
        self.mirror = f"file:{self.work}/mirror"
        self.security = f"file:{self.work}/security"
        self.log = os.path.join(self.work, "mmdebstrap.log")
        self.out = os.path.join(self.work, "out")
        self.failing = os.path.join(self.work, "fail")
        repo = os.path.join(self.work, "repo")
        os.makedirs(os.path.join(repo, "scripts"))
        shutil.copy(SOURCE / "scripts/try-release", os.path.join(repo, "scripts"))
        git = ["git", "-C", repo, "-c", "user.name=t", "-c", "user.email=t@t"]
        for step in (["init", "-q"], ["add", "."], ["commit", "-q", "-m", "try-release"]):
            subprocess.run(git + step, check=True)
        self.commit = subprocess.run(git + ["rev-parse", "HEAD"], capture_output=True, text=True,
                                     check=True).stdout.strip()
        self.script = os.path.join(repo, "scripts/try-release")
        self.bin = os.path.join(self.work, "bin")
        os.makedirs(self.bin)
        stand_in = os.path.join(self.bin, "mmdebstrap")
        Path(stand_in).write_text(MMDEBSTRAP.format(
            python=sys.executable, log=self.log, fail=self.failing, stub=self.stub,
            out=self.out))
        os.chmod(stand_in, 0o755)
        os.makedirs(os.path.join(self.work, "tmp"))

    def serve(self, site, suite, release):
        """Makes a site serve a suite: its InRelease with release's fields,
        and an empty index of packages that apt-get update takes."""
        folder = Path(site.removeprefix("file:"), "dists", suite)
        (folder / "main/binary-amd64").mkdir(parents=True)
        (folder / "main/binary-amd64/Packages").write_text("")
        hashes = subprocess.run(["apt-ftparchive", "release", "."], cwd=folder,
                                capture_output=True, text=True, check=True).stdout
        (folder / "InRelease").write_text(release + hashes)

    def machine(self, sources):
        """The machine's apt, its sources the (site, suite) pairs given, with
        its package lists filled from them; returns its environment."""
        work = self.work
        for folder in ("etc/apt.conf.d", "lists/partial", "cache/archives/partial", "state",
                       "dpkg", "log"):
            os.makedirs(os.path.join(work, folder), exist_ok=True)
        Path(work, "dpkg/status").write_text("")
        Path(work, "etc/sources.list").write_text(
            "".join(f"deb [trusted=yes] {site} {suite} main\n" for site, suite in sources))
        Path(work, "apt.conf").write_text(
            apt_configuration(work, ("amd64",), 'APT::Sandbox::User "root";'))
        env = {"PATH": f"{self.bin}:/usr/sbin:/usr/bin:/sbin:/bin",
               "APT_CONFIG": os.path.join(work, "apt.conf"), "TMPDIR": os.path.join(work, "tmp"),
               "OOVA_NOT_IN_THE_ROOT": "1"}
        subprocess.run(["apt-get", "update", "-qq"], env=env, check=True, capture_output=True)
        return env

    def try_release(self, env, command, *options):
        done = subprocess.run([self.script, *options, RELEASE, command], env=env,
                              capture_output=True, text=True, timeout=120)
        # Whatever happened, the root and its folder are gone.
        self.assertEqual(os.listdir(os.path.join(self.work, "tmp")), [], done.stderr)
        return done

    def calls(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return [json.loads(line) for line in f]

    def test_the_root_gets_the_suites_the_machine_uses_from_the_sites_it_uses(self):
        # (the machine's sources, the release's suites that the sites serve,
        # its suite lines), each a pair of site and pocket
        everything = [("mirror", ""), ("mirror", "-updates"), ("security", "-security")]
        cases = [
            ("updates and security, security from a site of its own", everything, everything,
             everything),
            ("no updates, no security", [("mirror", "")], everything, [("mirror", "")]),
            ("security from the main mirror", [("mirror", ""), ("mirror", "-security")],
             everything + [("mirror", "-security")], [("mirror", ""), ("mirror", "-security")]),
            ("none served for the release, as for unstable", everything, [("mirror", "")],
             [("mirror", "")]),
        ]
        for case, uses, served, expected in cases:
            with self.subTest(case=case):
                self.start()
                sites = {"mirror": self.mirror, "security": self.security}
                for site, pocket in uses:
                    self.serve(sites[site], self.own + pocket, release_file(self.own + pocket))
                for site, pocket in served:
                    self.serve(sites[site], RELEASE + pocket, release_file(RELEASE + pocket))
                env = self.machine([(sites[site], self.own + pocket) for site, pocket in uses])
                done = self.try_release(env, "true")
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                call, = self.calls()
                positional = [a for a in call if not a.startswith("--")]
                self.assertEqual(positional[0], RELEASE)
                self.assertEqual(sorted(positional[2:]), sorted(
                    f"deb {sites[site]} {RELEASE}{pocket} main" for site, pocket in expected))

    def test_exits_with_the_commands_status_from_a_clone_of_head_in_a_clean_environment(self):
        self.start()
        self.serve(self.mirror, self.own, release_file(self.own))
        self.serve(self.mirror, RELEASE, release_file(RELEASE))
        env = self.machine([(self.mirror, self.own)])
        for status in (0, 3):
            with self.subTest(status=status):
                shutil.rmtree(self.out, ignore_errors=True)
                done = self.try_release(env, REPORT + f"exit {status}")
                self.assertEqual(done.returncode, status, done.stdout + done.stderr)
                where, head = Path(self.out, "where").read_text().splitlines()
                self.assertEqual((where, head), ("/root/oova", self.commit))
                exported = Path(self.out, "env").read_text()
                self.assertIn('declare -x LANG="C.UTF-8"', exported)
                self.assertNotIn("OOVA_NOT_IN_THE_ROOT", exported)

    def test_fails_before_making_a_root_it_could_not_use(self):
        expired = time.time() - 86400
        # (what is wrong, the release's Release fields, whether mmdebstrap
        # then fails, what try-release says)
        cases = [
            ("the mirror serves no such release", None, False,
             f"serves no Debian release named {RELEASE}"),
            ("its index has expired", release_file(RELEASE, valid_until=expired), False,
             "--ignore-valid-until"),
            ("mmdebstrap fails", release_file(RELEASE), True, "mmdebstrap failed"),
        ]
        for case, release, fails, message in cases:
            with self.subTest(case=case):
                self.start()
                self.serve(self.mirror, self.own, release_file(self.own))
                if release:
                    self.serve(self.mirror, RELEASE, release)
                if fails:
                    Path(self.failing).write_text("")
                done = self.try_release(self.machine([(self.mirror, self.own)]), "true")
                self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
                self.assertIn(message, done.stderr)
                self.assertEqual(len(self.calls()), int(fails))

    def test_takes_an_expired_index_where_told(self):
        self.start()
        self.serve(self.mirror, self.own, release_file(self.own))
        self.serve(self.mirror, RELEASE, release_file(RELEASE, valid_until=time.time() - 86400))
        done = self.try_release(self.machine([(self.mirror, self.own)]), "true",
                                "--ignore-valid-until")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        call, = self.calls()
        self.assertIn('--aptopt=Acquire::Check-Valid-Until "false"', call)


if __name__ == "__main__":
    unittest.main()
