"""The sky files' two conventions, and the image formats the reader tests
need, with numpy (and ImageMagick to decode PNGs): the tests judge the files
by these rules and not by the viewer's own code.

Directions are in the exports' axes (Y up, right-handed). The six faces
follow the KTX and Direct3D cube map rule on those axes: face +X, -X, +Y,
-Y, +Z, -Z; looking along +Z, -X is on the left; the +Y face has -Z at the
top, the -Y face +Z. The panorama is equirectangular, 2:1: +X at the centre,
+Y at the top, -Z a quarter of the width left of the centre, as one standing
on the spot and facing +X sees it.
"""
import struct
import subprocess
import zlib

import numpy as np

FACES = ("px", "nx", "py", "ny", "pz", "nz")
AXES = {"px": (1, 0, 0), "nx": (-1, 0, 0), "py": (0, 1, 0), "ny": (0, -1, 0), "pz": (0, 0, 1), "nz": (0, 0, -1)}


def face_direction(face, s, t):
    """The direction through point (s, t) of a face, s from its left edge
    and t from its top, both from 0 to 1."""
    a, b = 2 * s - 1, 2 * t - 1
    return {
        "px": (1, -b, -a), "nx": (-1, -b, a),
        "py": (a, 1, b), "ny": (a, -1, -b),
        "pz": (a, -b, 1), "nz": (-a, -b, -1),
    }[face]


def face_point(d):
    """The face and the point (s, t) that direction d falls on."""
    x, y, z = d
    ax, ay, az = abs(x), abs(y), abs(z)
    if ax >= ay and ax >= az:
        face, sc, tc, m = ("px", -z, -y, ax) if x > 0 else ("nx", z, -y, ax)
    elif ay >= az:
        face, sc, tc, m = ("py", x, z, ay) if y > 0 else ("ny", x, -z, ay)
    else:
        face, sc, tc, m = ("pz", x, -y, az) if z > 0 else ("nz", -x, -y, az)
    return face, (sc / m + 1) / 2, (tc / m + 1) / 2


def panorama_point(d):
    """The point (u, v) of the panorama, u from its left edge and v from its
    top, both from 0 to 1, that direction d falls on."""
    x, y, z = np.asarray(d, float) / np.linalg.norm(d)
    u = 0.5 + np.arctan2(z, x) / (2 * np.pi)
    v = np.arccos(np.clip(y, -1, 1)) / np.pi
    return u % 1.0, v


def panorama_direction(u, v):
    theta, phi = 2 * np.pi * (u - 0.5), np.pi * (0.5 - v)
    return np.cos(phi) * np.cos(theta), np.sin(phi), np.cos(phi) * np.sin(theta)


def srgb_to_linear(c):
    c = np.asarray(c, float)
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def linear_to_srgb(c):
    c = np.clip(np.asarray(c, float), 0, None)
    return np.where(c <= 0.0031308, c * 12.92, 1.055 * np.power(c, 1 / 2.4) - 0.055)


def sample(image, s, t, radius=0):
    """The mean colour of the texels within radius of point (s, t) of an
    image (rows from the top), as floats."""
    h, w = image.shape[:2]
    x, y = min(int(s * w), w - 1), min(int(t * h), h - 1)
    x0, x1 = max(x - radius, 0), min(x + radius + 1, w)
    y0, y1 = max(y - radius, 0), min(y + radius + 1, h)
    return image[y0:y1, x0:x1, :3].reshape(-1, 3).astype(float).mean(axis=0)


# --- PNG -------------------------------------------------------------------

def read_png(path):
    """A PNG as an array of RGB rows from the top, scaled to 0..1, decoded by
    ImageMagick (scripts/setup installs it)."""
    data = open(path, "rb").read(24)
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError(f"{path}: not a PNG")
    w, h = struct.unpack(">II", data[16:24])
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    if len(raw) != w * h * 3:
        raise ValueError(f"{path}: ImageMagick gave {len(raw)} bytes for {w} x {h}")
    return np.frombuffer(raw, np.uint8).reshape(h, w, 3).astype(float) / 255.0


def write_png(path, img):
    """An RGB array of floats 0..1, rows from the top, as an 8-bit PNG."""
    h, w = img.shape[:2]
    rows = np.clip(np.rint(img[:, :, :3] * 255), 0, 255).astype(np.uint8)
    raw = b"".join(b"\0" + rows[y].tobytes() for y in range(h))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


# --- Radiance RGBE ---------------------------------------------------------

def read_hdr(path):
    """A Radiance RGBE file, flat or run-length encoded, -Y H +X W, as
    linear RGB floats, rows from the top."""
    data = open(path, "rb").read()
    end = data.index(b"\n\n") + 2
    if not data.startswith(b"#?"):
        raise ValueError(f"{path}: not a Radiance file")
    line_end = data.index(b"\n", end)
    size = data[end:line_end].split()
    if len(size) != 4 or size[0] != b"-Y" or size[2] != b"+X":
        raise ValueError(f"{path}: size line {size}")
    h, w = int(size[1]), int(size[3])
    pos, out = line_end + 1, np.zeros((h, w, 4), np.uint8)
    for y in range(h):
        if 8 <= w < 32768 and data[pos] == 2 and data[pos + 1] == 2 and data[pos + 2] < 128:
            pos += 4
            for c in range(4):
                x = 0
                while x < w:
                    n = data[pos]
                    if n > 128:
                        out[y, x:x + n - 128, c] = data[pos + 1]
                        x, pos = x + n - 128, pos + 2
                    else:
                        out[y, x:x + n, c] = np.frombuffer(data[pos + 1:pos + 1 + n], np.uint8)
                        x, pos = x + n, pos + 1 + n
        else:
            out[y] = np.frombuffer(data[pos:pos + 4 * w], np.uint8).reshape(w, 4)
            pos += 4 * w
    e = out[:, :, 3].astype(float)
    scale = np.where(e > 0, np.exp2(e - 136), 0)
    return out[:, :, :3].astype(float) * scale[:, :, None]


def write_hdr(path, img):
    """Linear RGB floats, rows from the top, as flat (not run-length) RGBE."""
    h, w = img.shape[:2]
    m = img[:, :, :3].max(axis=2)
    e = np.where(m > 1e-32, np.floor(np.log2(np.maximum(m, 1e-32))) + 1, 0)
    scale = np.where(m > 1e-32, 256.0 / np.exp2(e), 0)
    rgbe = np.zeros((h, w, 4), np.uint8)
    rgbe[:, :, :3] = np.clip(img[:, :, :3] * scale[:, :, None], 0, 255).astype(np.uint8)
    rgbe[:, :, 3] = np.where(m > 1e-32, e + 128, 0).astype(np.uint8)
    with open(path, "wb") as f:
        f.write(b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n" + f"-Y {h} +X {w}\n".encode() + rgbe.tobytes())


# --- OpenEXR ---------------------------------------------------------------

def write_exr(path, img):
    """Linear RGB floats, rows from the top, as an uncompressed scan-line
    OpenEXR of 32-bit float channels B, G, R."""
    h, w = img.shape[:2]

    def attr(name, kind, body):
        return name.encode() + b"\0" + kind.encode() + b"\0" + struct.pack("<i", len(body)) + body
    chans = b"".join(c.encode() + b"\0" + struct.pack("<iBBBBii", 2, 0, 0, 0, 0, 1, 1) for c in "BGR") + b"\0"
    box = struct.pack("<iiii", 0, 0, w - 1, h - 1)
    header = (struct.pack("<ii", 20000630, 2) + attr("channels", "chlist", chans) +
              attr("compression", "compression", b"\0") + attr("dataWindow", "box2i", box) +
              attr("displayWindow", "box2i", box) + attr("lineOrder", "lineOrder", b"\0") +
              attr("pixelAspectRatio", "float", struct.pack("<f", 1.0)) +
              attr("screenWindowCenter", "v2f", struct.pack("<ff", 0, 0)) +
              attr("screenWindowWidth", "float", struct.pack("<f", 1.0)) + b"\0")
    line = 8 + 3 * 4 * w
    first = len(header) + 8 * h
    table = b"".join(struct.pack("<Q", first + y * line) for y in range(h))
    body = b"".join(struct.pack("<ii", y, 3 * 4 * w) +
                    np.ascontiguousarray(img[y, :, ::-1].T, "<f4").tobytes() for y in range(h))
    with open(path, "wb") as f:
        f.write(header + table + body)
