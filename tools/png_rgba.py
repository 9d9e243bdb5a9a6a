# SPDX-License-Identifier: MIT
"""Reads oova's icons, the 8-bit RGBA PNG files that make shot writes, with
nothing beyond Python's own zlib: for the build, which compiles them into
the program's window icon, and for the tests, which check what they show."""
import struct
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# The bytes of one pixel: red, green, blue, alpha.
PIXEL = 4


def _chunks(data, path):
    """(kind, body) of each chunk up to IEND, its checksum checked."""
    at = len(PNG_SIGNATURE)
    while at + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        # The body, then its checksum in the chunk's last 4 bytes.
        end = at + 12 + length
        body = data[at + 8:end - 4]
        if end > len(data) or zlib.crc32(kind + body) != struct.unpack(">I", data[end - 4:end])[0]:
            raise ValueError(f"{path}: the {kind.decode('latin-1')} chunk is damaged")
        yield kind, body
        if kind == b"IEND":
            return
        at = end
    raise ValueError(f"{path}: the file ends before its IEND chunk")


def _unfilter(kind, line, previous, path):
    """Undoes one row's PNG filter in place, previous being the row above."""
    if kind > 4:
        raise ValueError(f"{path}: a row has the unknown filter type {kind}")
    for i in range(len(line) if kind else 0):
        left = line[i - PIXEL] if i >= PIXEL else 0
        up, up_left = previous[i], previous[i - PIXEL] if i >= PIXEL else 0
        if kind == 1:
            line[i] = (line[i] + left) & 0xFF
        elif kind == 2:
            line[i] = (line[i] + up) & 0xFF
        elif kind == 3:
            line[i] = (line[i] + (left + up) // 2) & 0xFF
        else:
            # Paeth: the neighbour nearest left + up - up_left, ties going
            # to left, then up.
            guess = left + up - up_left
            near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                       (abs(guess - up_left), 2, up_left))[2]
            line[i] = (line[i] + near) & 0xFF


def read_png_rgba(path):
    """(width, height, rows) of an 8-bit RGBA PNG without interlacing: rows
    top first, each the bytes red, green, blue, alpha of its pixels from the
    left, the colour not premultiplied. ValueError for any other file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:len(PNG_SIGNATURE)] != PNG_SIGNATURE:
        raise ValueError(f"{path}: not a PNG file")
    header, compressed = None, b""
    for kind, body in _chunks(data, path):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
    if header is None:
        raise ValueError(f"{path}: no IHDR chunk")
    width, height, depth, colour_type, _, _, interlace = header
    if (depth, colour_type, interlace) != (8, 6, 0):
        raise ValueError(f"{path}: not 8-bit RGBA without interlacing: {header}")
    try:
        raw = zlib.decompress(compressed)
    except zlib.error as error:
        raise ValueError(f"{path}: its pixels do not decompress: {error}") from None
    stride = width * PIXEL
    if len(raw) != height * (stride + 1):
        raise ValueError(f"{path}: {len(raw)} bytes of pixels for {width}x{height}")
    previous, rows = bytearray(stride), []
    for y in range(height):
        start = y * (stride + 1)
        line = bytearray(raw[start + 1:start + 1 + stride])
        _unfilter(raw[start], line, previous, path)
        rows.append(bytes(line))
        previous = line
    return width, height, rows
