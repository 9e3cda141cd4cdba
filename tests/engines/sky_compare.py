"""Compares what an engine showed of the sky files with the six faces, at
known points, by the rules in sky_files. Colours are compared as 8-bit sRGB
values, each the mean over a small square of the view around its point (a
sixteenth of the view's width, WINDOW): the engine's from its own pixels or
texels, the faces' and the panorama's from 9 x 9 directions spread over the
same square, so that the world's fine texture, which each engine filters its
own way, averages out.
usage: sky_compare.py blender RENDER_DIR PREFIX [TOLERANCE]
       sky_compare.py three JSON PREFIX as-is|mirrored-back|panorama [TOLERANCE]
         (JSON holds the sets by name, then the modes)
       sky_compare.py godot TEXT PREFIX [TOLERANCE]
TOLERANCE is the largest difference of a channel, of 255 (default 16)."""
import json
import sys

import numpy as np

import sky_files as sf

# the view along each axis, with the up vector of its face
VIEWS = {"px": ((1, 0, 0), (0, 1, 0)), "nx": ((-1, 0, 0), (0, 1, 0)), "py": ((0, 1, 0), (0, 0, -1)),
         "ny": ((0, -1, 0), (0, 0, 1)), "pz": ((0, 0, 1), (0, 1, 0)), "nz": ((0, 0, -1), (0, 1, 0))}
POINTS = [(fx, fy) for fy in (0.2, 0.5, 0.8) for fx in (0.2, 0.5, 0.8)]
WINDOW = 1 / 32  # the square's half width, of the view's width
SPREAD = np.linspace(-WINDOW, WINDOW, 9)


def ray(view, fx, fy):
    """The direction through point (fx, fy) of a 90-degree view, from its
    top left, in a right-handed frame."""
    forward, up = (np.array(v, float) for v in VIEWS[view])
    right = np.cross(forward, up)
    d = forward + (2 * fx - 1) * right + (1 - 2 * fy) * up
    return d / np.linalg.norm(d)


def texel(img, s, t):
    h, w = img.shape[:2]
    return img[min(int(t * h), h - 1), min(int(s * w), w - 1), :3]


class Sky:
    """A set's faces and panorama as 8-bit sRGB values, looked up by direction."""

    def __init__(self, prefix):
        self.faces = {f: sf.read_png(f"{prefix}-{f}.png") * 255 for f in sf.FACES}
        self.panorama = sf.linear_to_srgb(sf.read_hdr(f"{prefix}.hdr")) * 255

    def face(self, d):
        face, s, t = sf.face_point(d)
        return texel(self.faces[face], s, t)

    def pano(self, d):
        return texel(self.panorama, *sf.panorama_point(d))

    def mean(self, lookup, view, fx, fy, mirror=np.ones(3)):
        return np.mean([lookup(ray(view, fx + a, fy + b) * mirror) for a in SPREAD for b in SPREAD], axis=0)


def block(img, fx, fy):
    """The mean of an engine's pixels over the square around (fx, fy)."""
    h, w = img.shape[:2]
    x0, x1 = int(round((fx - WINDOW) * w)), int(round((fx + WINDOW) * w))
    y0, y1 = int(round((fy - WINDOW) * h)), int(round((fy + WINDOW) * h))
    return img[y0:y1, x0:x1, :3].reshape(-1, 3).mean(axis=0)


def report(rows, tolerance):
    worst = max(r[-1] for r in rows)
    bad = [r for r in rows if r[-1] > tolerance]
    for what, shown, wanted, diff in bad[:12]:
        print(f"FAIL {what}: shown {np.round(shown).astype(int).tolist()}, "
              f"the files have {np.round(wanted).astype(int).tolist()} (off by {diff:.0f})")
    print(f"{len(rows) - len(bad)} of {len(rows)} points within {tolerance:g} of 255 (worst {worst:.1f})")
    return 1 if bad else 0


def row(what, shown, wanted):
    return what, shown, wanted, np.abs(shown - wanted).max()


def blender(render_dir, prefix, tolerance):
    sky, rows = Sky(prefix), []
    for view in VIEWS:
        shot = sf.read_png(f"{render_dir}/{view}.png") * 255
        for fx, fy in POINTS:
            face, s, t = sf.face_point(ray(view, fx, fy))
            rows.append(row(f"Blender looking {view}, at ({fx}, {fy}): face {face} ({s:.2f}, {t:.2f})",
                            block(shot, fx, fy), sky.mean(sky.face, view, fx, fy)))
    return report(rows, tolerance)


def three(path, prefix, mode, tolerance):
    """The sky as three.js drew it, against the faces read by the cube map
    rule and against the panorama (the .hdr) read by its own rule: so that a
    face turned the wrong way fails, though three.js reads every face by that
    same rule."""
    sky, rows = Sky(prefix), []
    result = json.load(open(path))[prefix.rsplit("/", 1)[-1]][mode]
    # three.js draws a cube map background sampled at (-x, y, z)
    mirror = np.array([-1, 1, 1]) if mode == "as-is" else np.ones(3)
    for view, points in result["views"].items():
        for (fx, fy), p in zip(POINTS, points):
            if np.abs(np.array(p["ray"]) - ray(view, fx, fy)).max() > 0.05:
                print(f"FAIL three.js looking {view}: the ray through ({fx}, {fy}) is {p['ray']}")
                return 1
            shown = np.array(p["rgb"], float)
            what = f"three.js {result['three']} ({mode}) looking {view}, at ({fx}, {fy})"
            face, s, t = sf.face_point(ray(view, fx, fy) * mirror)
            rows.append(row(f"{what}: face {face} ({s:.2f}, {t:.2f})", shown,
                            sky.mean(sky.face, view, fx, fy, mirror)))
            u, v = sf.panorama_point(ray(view, fx, fy) * mirror)
            rows.append(row(f"{what}: panorama ({u:.2f}, {v:.2f})", shown, sky.mean(sky.pano, view, fx, fy, mirror)))
    return report(rows, tolerance)


def godot(path, prefix, tolerance):
    sky, rows = Sky(prefix), []
    for line in open(path):
        parts = line.split()
        if not parts or parts[0] != "texel":
            continue
        kind, view = parts[1], parts[2]
        shown = sf.linear_to_srgb(np.array([float(v) for v in parts[3:6]])) * 255
        rows.append(row(f"Godot's {kind} along {view}", shown, sky.mean(sky.face, view, 0.5, 0.5)))
    if len(rows) != 12:
        print(f"FAIL Godot read {len(rows)} texels, not the 6 axes of the .exr and the .hdr")
        return 1
    return report(rows, tolerance)


def main():
    what, args = sys.argv[1], sys.argv[2:]
    checks = {"blender": (blender, 2), "three": (three, 3), "godot": (godot, 2)}
    if what not in checks or len(args) < checks[what][1]:
        print(__doc__)
        return 2
    check, n = checks[what]
    return check(*args[:n], float(args[n]) if len(args) > n else 16)


if __name__ == "__main__":
    sys.exit(main())
