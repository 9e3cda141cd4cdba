"""Compares what an engine showed of the sky files with the six faces, at
known points, by the rules in sky_files. Colours are compared as 8-bit sRGB
values, each the mean of a small square of texels around its point.
usage: sky_compare.py blender RENDER_DIR PREFIX [TOLERANCE]
       sky_compare.py three JSON PREFIX as-is|mirrored-back|panorama [TOLERANCE]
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


def ray(view, fx, fy):
    """The direction through point (fx, fy) of a 90-degree view, from its
    top left, in a right-handed frame."""
    forward, up = (np.array(v, float) for v in VIEWS[view])
    right = np.cross(forward, up)
    d = forward + (2 * fx - 1) * right + (1 - 2 * fy) * up
    return d / np.linalg.norm(d)


class Faces:
    def __init__(self, prefix):
        self.images = {f: sf.read_png(f"{prefix}-{f}.png") * 255 for f in sf.FACES}

    def at(self, d, radius_of_64=1):
        face, s, t = sf.face_point(d)
        img = self.images[face]
        return face, s, t, sf.sample(img, s, t, max(radius_of_64 * img.shape[0] // 64, 0))


def report(rows, tolerance):
    worst = max(r[-1] for r in rows)
    bad = [r for r in rows if r[-1] > tolerance]
    for what, shown, wanted, diff in bad[:12]:
        print(f"FAIL {what}: shown {np.round(shown).astype(int).tolist()}, "
              f"the faces have {np.round(wanted).astype(int).tolist()} (off by {diff:.0f})")
    print(f"{len(rows) - len(bad)} of {len(rows)} points within {tolerance} of 255 (worst {worst:.1f})")
    return 1 if bad else 0


def blender(render_dir, prefix, tolerance):
    faces, rows = Faces(prefix), []
    for view in VIEWS:
        shot = sf.read_png(f"{render_dir}/{view}.png") * 255
        for fx, fy in POINTS:
            face, s, t, wanted = faces.at(ray(view, fx, fy))
            shown = sf.sample(shot, fx, fy, max(shot.shape[0] // 64, 0))
            rows.append((f"Blender looking {view}, at ({fx}, {fy}): face {face} ({s:.2f}, {t:.2f})",
                         shown, wanted, np.abs(shown - wanted).max()))
    return report(rows, tolerance)


def three(path, prefix, mode, tolerance):
    """The faces as three.js drew them, against the faces read by the cube
    map rule and against the panorama (the .hdr) read by its own rule: so
    that a face turned the wrong way fails, though three.js reads every face
    by that same rule."""
    faces, rows = Faces(prefix), []
    panorama = sf.linear_to_srgb(sf.read_hdr(f"{prefix}.hdr")) * 255
    result = json.load(open(path))
    # three.js draws a cube map background sampled at (-x, y, z)
    mirror = np.array([-1, 1, 1]) if mode == "as-is" else np.ones(3)
    for view, points in result["views"].items():
        for (fx, fy), p in zip(POINTS, points):
            d = np.array(p["ray"])
            if np.abs(d - ray(view, fx, fy)).max() > 0.05:
                print(f"FAIL three.js looking {view}: the ray through ({fx}, {fy}) is {d.round(3).tolist()}")
                return 1
            shown = np.array(p["rgb"], float)
            face, s, t, wanted = faces.at(d * mirror)
            what = f"three.js {result['three']} ({mode}) looking {view}, at ({fx}, {fy})"
            rows.append((f"{what}: face {face} ({s:.2f}, {t:.2f})", shown, wanted,
                         np.abs(shown - wanted).max()))
            u, v = sf.panorama_point(d * mirror)
            wanted = sf.sample(panorama, u, v, max(panorama.shape[0] // 64, 0))
            rows.append((f"{what}: panorama ({u:.2f}, {v:.2f})", shown, wanted, np.abs(shown - wanted).max()))
    return report(rows, tolerance)


def godot(path, prefix, tolerance):
    faces, rows = Faces(prefix), []
    for line in open(path):
        parts = line.split()
        if not parts or parts[0] != "texel":
            continue
        kind, view = parts[1], parts[2]
        linear = np.array([float(v) for v in parts[3:6]])
        shown = sf.linear_to_srgb(linear) * 255
        face, s, t, wanted = faces.at(ray(view, 0.5, 0.5), 2)
        rows.append((f"Godot's {kind} at axis {view}", shown, wanted, np.abs(shown - wanted).max()))
    if len(rows) != 12:
        print(f"FAIL Godot read {len(rows)} texels, not the 6 axes of the .exr and the .hdr")
        return 1
    return report(rows, tolerance)


def main():
    what, args = sys.argv[1], sys.argv[2:]
    if what == "blender":
        return blender(args[0], args[1], float(args[2]) if len(args) > 2 else 16)
    if what == "three":
        return three(args[0], args[1], args[2], float(args[3]) if len(args) > 3 else 16)
    if what == "godot":
        return godot(args[0], args[1], float(args[2]) if len(args) > 2 else 16)
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
