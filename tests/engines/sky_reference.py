"""Writes a sky set that follows the files' conventions, made here from
nothing but sky_files's rules: each direction d painted in the colour
(d / |d| + 1) / 2 (sRGB in the PNGs, its linear value in the panoramas), so
that a texel an engine shows names the direction it came from. With
--mirrored, every face and the panorama are flipped left to right, the fault
the reader tests must catch.
usage: sky_reference.py PREFIX [FACE_SIZE] [--mirrored]"""
import sys

import numpy as np

import sky_files as sf


def colour(d):
    d = np.array(np.broadcast_arrays(*d), float)
    return (d / np.linalg.norm(d, axis=0) + 1) / 2


def main():
    args = [a for a in sys.argv[1:] if a != "--mirrored"]
    flip = (lambda img: img[:, ::-1]) if "--mirrored" in sys.argv else (lambda img: img)
    prefix = args[0]
    n = int(args[1]) if len(args) > 1 else 64
    c = (np.arange(n) + 0.5) / n
    s, t = np.meshgrid(c, c)
    faces = []
    for face in sf.FACES:
        img = flip(np.moveaxis(colour(sf.face_direction(face, s, t)), 0, -1))
        sf.write_png(f"{prefix}-{face}.png", img)
        faces.append(img)
    sf.write_png(f"{prefix}-strip.png", np.concatenate(faces, axis=1))
    u, v = np.meshgrid((np.arange(4 * n) + 0.5) / (4 * n), (np.arange(2 * n) + 0.5) / (2 * n))
    pano = flip(sf.srgb_to_linear(np.moveaxis(colour(sf.panorama_direction(u, v)), 0, -1)))
    sf.write_hdr(f"{prefix}.hdr", pano)
    sf.write_exr(f"{prefix}.exr", pano)


if __name__ == "__main__":
    main()
