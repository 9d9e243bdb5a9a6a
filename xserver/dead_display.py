# SPDX-License-Identifier: MIT
"""Holds an X display number on which no server runs, for the tests that
need a display to be dead: X servers of this machine take a number by
creating its lock file exclusively, so the number stays without a server for
as long as the test holds that lock; the one chosen also has no socket and
nothing listening on its TCP port, where a server of another root may be."""
import contextlib
import os
import socket

LOCK = "/tmp/.X{}-lock"
SOCKET = "/tmp/.X11-unix/X{}"


def _answers(family, address):
    with socket.socket(family, socket.SOCK_STREAM) as probe:
        probe.settimeout(5)
        return probe.connect_ex(address) == 0


def has_server(number):
    """Whether anything answers for the display: its socket file, the
    abstract socket that Linux servers open beside it, or TCP port 6000 + n
    on this machine's loopback addresses."""
    if os.path.exists(SOCKET.format(number)):
        return True
    if _answers(socket.AF_UNIX, "\0" + SOCKET.format(number)):
        return True
    return any(_answers(family, address[:2]) for family, _, _, _, address in
               socket.getaddrinfo("localhost", 6000 + number, type=socket.SOCK_STREAM))


def _take(number):
    """Creates the display's lock file as an X server does, with our process
    id, so that a server trying the number sees it taken; False when it
    exists already."""
    try:
        fd = os.open(LOCK.format(number), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
    except FileExistsError:
        return False
    with os.fdopen(fd, "w") as lock:
        lock.write(f"{os.getpid():10d}\n")
    return True


@contextlib.contextmanager
def dead_display(first=900, last=999):
    """Yields a display number from first to last that no server has, and
    holds it until the block ends. Raises RuntimeError when every one of them
    is taken."""
    for number in range(first, last + 1):
        if not _take(number):
            continue
        try:
            if has_server(number):
                continue
            yield number
            return
        finally:
            os.unlink(LOCK.format(number))
    raise RuntimeError(f"every X display from :{first} to :{last} is taken")
