# The corners of a glTF export as a user's scene holds them: every vertex of
# every mesh in world units (the writer puts no transform on its node), one
# "x y z" line per corner, each once.
# usage: python3 gltf_corners.py WORLD.glb > CORNERS.txt
import json
import struct
import sys

data = open(sys.argv[1], "rb").read()
magic, _, _ = struct.unpack_from("<III", data, 0)
if magic != 0x46546C67:
    sys.exit("FAIL: %s is not a binary glTF" % sys.argv[1])
length, _ = struct.unpack_from("<II", data, 12)
gltf = json.loads(data[20:20 + length])
binary = data[20 + length + 8:]
corners = {}
for mesh in gltf["meshes"]:
    for primitive in mesh["primitives"]:
        accessor = gltf["accessors"][primitive["attributes"]["POSITION"]]
        view = gltf["bufferViews"][accessor["bufferView"]]
        start = view.get("byteOffset", 0) + accessor.get("byteOffset", 0)
        stride = view.get("byteStride", 12)
        for i in range(accessor["count"]):
            x, y, z = struct.unpack_from("<fff", binary, start + i * stride)
            corners[(round(x, 3), round(z, 3))] = y
for (x, z), y in sorted(corners.items()):
    print("%.6f %.6f %.6f" % (x, y, z))
