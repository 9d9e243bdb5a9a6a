# SPDX-License-Identifier: MIT
"""Build-Depends names everything that builds oova: each header that the
compiler reads, each library that the linker takes and each program and
file that CMake finds, in the package build's configuration (the tests
built), belongs to a package that Build-Depends names, directly or through
its dependencies, or to build-essential's, which Debian leaves unlisted.

The build is configured afresh in a scratch folder, with a Debian build
root's PATH, and each of its sources is run through the preprocessor for its
dependencies alone; the packages come from dpkg and apt themselves."""
import concurrent.futures
import functools
import json
import os
import re
import shlex
import subprocess
import tempfile
import time
import unittest

SOURCE = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
# What a package build's root has: no user's own tools before the system's.
BUILD_PATH = "/usr/sbin:/usr/bin:/sbin:/bin"
LIBRARY = re.compile(r"\.(so(\.[0-9.]+)?|a)$")


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw).stdout


def headers(tree):
    """Every header that the tree's sources include, as the compiler finds
    them: each compile command, run for its dependencies alone. Headers
    that the build generates are not there yet and stay by their names."""
    with open(os.path.join(tree, "compile_commands.json")) as f:
        commands = json.load(f)

    def read(index):
        entry = commands[index]
        deps = os.path.join(tree, f"deps.{index}")
        subprocess.run([*shlex.split(entry["command"]), "-M", "-MG", "-MF", deps],
                       cwd=entry["directory"], check=True, capture_output=True)
        with open(deps) as f:
            # target: source header header \ (one rule, its lines continued)
            found = f.read().replace("\\\n", " ").partition(":")[2].split()
        return {os.path.join(entry["directory"], path) for path in found}

    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        return {path for found in pool.map(read, range(len(commands))) for path in found}


def cache(tree):
    """{name: (type, value)} of the tree's CMake cache."""
    entries = {}
    with open(os.path.join(tree, "CMakeCache.txt")) as f:
        for line in f:
            match = re.match(r"([^#/][^:=]*):(\w+)=(.*)$", line.rstrip("\n"))
            if match:
                entries[match.group(1)] = match.group(2, 3)
    return entries


# Many link lines name the same libraries: the compiler is asked once each.
@functools.cache
def linked_file(compiler, name):
    """The file that the linker takes for -lNAME: the shared library, or the
    static one where there is none; as -lNAME where the compiler finds
    neither (it then names the file as it was asked)."""
    for file in (f"lib{name}.so", f"lib{name}.a"):
        path = run([compiler, f"-print-file-name={file}"]).strip()
        if os.path.isabs(path):
            return path
    return f"-l{name}"


def libraries(tree, compiler):
    """Every library on the tree's link lines: by path, or as -lNAME where
    the compiler says which file it takes."""
    found = set()
    for folder, _, files in os.walk(tree):
        if "link.txt" not in files:
            continue
        # CMakeFiles/TARGET.dir/link.txt, run in the target's build folder
        links_in = os.path.dirname(os.path.dirname(folder))
        with open(os.path.join(folder, "link.txt")) as f:
            for word in shlex.split(f.read()):
                if word.startswith("-l"):
                    found.add(linked_file(compiler, word[2:]))
                elif LIBRARY.search(word):
                    found.add(os.path.join(links_in, word))
    return found


def found_by_cmake(entries):
    """The programs and files that CMake found and cached (entries, as
    cache() reads them): every file path but the libraries, which count
    where they are linked, and the interpreter that FindPython records."""
    return {value for name, (kind, value) in entries.items()
            if (kind == "FILEPATH" or name.endswith("_EXECUTABLE")) and os.path.isfile(value)
            and not LIBRARY.search(value)}


def aliases(path):
    """The path and where it resolves to, each also as the other side of
    the merged /usr, where dpkg may have recorded it."""
    out = set()
    for p in {os.path.normpath(path), os.path.realpath(path)}:
        out.add(p)
        for root in ("/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"):
            if p.startswith(root + "/"):
                out.add("/usr" + p)
            elif p.startswith("/usr" + root + "/"):
                out.add(p[len("/usr"):])
    return out


def owners(paths, timeout=30.0):
    """{path: {package}} of the paths that dpkg says a package has. dpkg-query
    reads a database that an install in progress rewrites: a run that
    fails outright is tried again until timeout."""
    deadline = time.monotonic() + timeout
    while True:
        done = subprocess.run(["dpkg-query", "--search", "--", *sorted(paths)],
                              capture_output=True, text=True)
        # 1: some path has no package, which the caller judges.
        if done.returncode in (0, 1) or time.monotonic() > deadline:
            break
        time.sleep(0.5)
    if done.returncode not in (0, 1):
        raise AssertionError(f"dpkg-query --search failed: {done.stderr}")
    found = {}
    for line in done.stdout.splitlines():
        # "pkg[:arch], pkg[:arch]: /path"; diversions are said on lines of
        # their own, beside the owner's.
        if line.startswith("diversion "):
            continue
        packages, _, path = line.partition(": ")
        found.setdefault(path, set()).update(p.split(":")[0] for p in packages.split(", "))
    return found


def build_depends():
    """The packages that Build-Depends, -Arch and -Indep name for this
    architecture with no build profile, alternatives among them, as dpkg
    reads them."""
    script = r"""
        use Dpkg::Control::Info; use Dpkg::Deps;
        my $src = Dpkg::Control::Info->new($ARGV[0])->get_source;
        my $field = join(", ", grep { defined } map { $src->{$_} }
                         qw(Build-Depends Build-Depends-Arch Build-Depends-Indep));
        my $deps = deps_parse($field, build_dep => 1, reduce_restrictions => 1,
                              build_profiles => []);
        deps_iterate($deps, sub { print $_[0]->{package}, "\n"; 1 });
    """
    return run(["perl", "-e", script, os.path.join(SOURCE, "debian/control")]).split()


def with_dependencies(packages):
    """The packages and everything they depend on, as apt resolves it."""
    listing = run(["apt-cache", "depends", "--recurse", "--no-recommends", "--no-suggests",
                   "--no-conflicts", "--no-breaks", "--no-replaces", "--no-enhances", *packages])
    return {line.strip("<>") for line in listing.splitlines() if not line.startswith(" ")}


class BuildDepends(unittest.TestCase):
    def test_every_file_the_build_uses_comes_from_build_depends(self):
        with tempfile.TemporaryDirectory() as work:
            tree = os.path.join(work, "tree")
            run(["cmake", "-S", SOURCE, "-B", tree, "-DOOVA_TESTS=ON",
                 "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"], env=dict(os.environ, PATH=BUILD_PATH))
            entries = cache(tree)
            used = (headers(tree) | libraries(tree, entries["CMAKE_CXX_COMPILER"][1])
                    | found_by_cmake(entries))
            used.add(run(["which", "cmake"], env=dict(os.environ, PATH=BUILD_PATH)).strip())
            # What the build makes or brings itself has no package.
            system = {os.path.normpath(p) for p in used
                      if not any(p.startswith(d + os.sep) for d in (SOURCE, work))}
        self.assertTrue(any(p.endswith(".h") for p in system), sorted(used))
        self.assertTrue(any(LIBRARY.search(p) for p in system), sorted(used))
        # A library that the compiler could not find stays as -lNAME.
        unowned = sorted(p for p in system if not os.path.isabs(p))
        forms = {p: aliases(p) for p in system if os.path.isabs(p)}
        packages = owners(set().union(*forms.values()))
        allowed = with_dependencies([*build_depends(), "build-essential"])

        outside = {}
        for path, names in forms.items():
            found = set().union(*(packages.get(n, set()) for n in names))
            if not found:
                unowned.append(path)
            elif not found & allowed:
                outside[path] = sorted(found)
        self.assertEqual(unowned, [], "no package has these files that the build uses")
        self.assertEqual(outside, {}, "the build uses files of packages that Build-Depends"
                                      " does not bring in")


if __name__ == "__main__":
    unittest.main()
