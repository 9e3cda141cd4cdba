# Blender displaces a grid by a heightmap as a user would (an image texture on
# a Displace modifier), and the displaced vertices must stand at the heights
# of the glTF export's corners.
# usage: blender -b --factory-startup --python blender_displace.py -- HEIGHTMAP SIDECAR.json WORLD.glb KIND
#   KIND exr: the heights in world units; png: 0 to 1 from lowest to highest
import json
import sys

import bpy
import numpy

# Debian 12's Blender 3.4 imports glTF with numpy's np.bool, which its numpy
# 1.24 no longer has: the alias it stood for, put back for the importer.
if not hasattr(numpy, "bool"):
    numpy.bool = bool

args = sys.argv[sys.argv.index("--") + 1:]
heightmap, sidecar, glb, kind = args


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


meta = json.load(open(sidecar))
width, depth = meta["resolution"]
low, high = meta["height of 0"], meta["height of 65535"]
extent, centre = meta["extent"], meta["centre"]
size_x = extent["x"][1] - extent["x"][0]
size_z = extent["z"][1] - extent["z"][0]

bpy.ops.wm.read_factory_settings(use_empty=True)

# the glTF export's corners: Blender turns the file's Y up to Z up, so the
# file's (X, Y, Z) is Blender's (X, -Z, Y) and a corner's height is its Z
bpy.ops.import_scene.gltf(filepath=glb)
corners = {}
for obj in bpy.context.scene.objects:
    if obj.type != "MESH":
        continue
    for v in obj.data.vertices:
        p = obj.matrix_world @ v.co
        corners[(round(p.x, 3), round(-p.y, 3))] = p.z
if not corners:
    fail("the glTF import has no vertices")

# The recipe as a user follows it: a grid of one vertex a pixel spanning the
# sidecar's extent (Blender's Y is the export's -Z, so x runs -5 to 995 and
# y +5 to -995 on the default map), its object at the sidecar's centre, and
# UVs on the pixel centres with image row 0 at the top, v = 1.
verts, faces, uvs = [], [], []
for r in range(depth):
    for c in range(width):
        verts.append((-size_x / 2 + c * size_x / (width - 1), size_z / 2 - r * size_z / (depth - 1), 0.0))
for r in range(depth - 1):
    for c in range(width - 1):
        a = r * width + c
        faces.append((a, a + width, a + width + 1, a + 1))
mesh = bpy.data.meshes.new("grid")
mesh.from_pydata(verts, [], faces)
layer = mesh.uv_layers.new(name="UVMap")
for poly in mesh.polygons:
    for loop in poly.loop_indices:
        i = mesh.loops[loop].vertex_index
        c, r = i % width, i // width
        layer.data[loop].uv = ((c + 0.5) / width, 1.0 - (r + 0.5) / depth)
grid = bpy.data.objects.new("grid", mesh)
bpy.context.scene.collection.objects.link(grid)
grid.location = (centre["x"], -centre["z"], 0.0)

image = bpy.data.images.load(heightmap)
image.colorspace_settings.name = "Non-Color"
texture = bpy.data.textures.new("heights", type="IMAGE")
texture.image = image
texture.extension = "EXTEND"
displace = grid.modifiers.new("heights", type="DISPLACE")
displace.texture = texture
displace.texture_coords = "UV"
displace.direction = "Z"
displace.mid_level = 0.0
# a PNG holds 0 to 1 from the lowest to the highest height: the sidecar's scale
displace.strength = 1.0 if kind == "exr" else high - low
if kind == "png":
    grid.location.z = low

depsgraph = bpy.context.evaluated_depsgraph_get()
displaced = grid.evaluated_get(depsgraph).to_mesh()
worst, matched = 0.0, 0
for v in displaced.vertices:
    p = grid.matrix_world @ v.co
    key = (round(p.x, 3), round(-p.y, 3))
    if key in corners:
        matched += 1
        worst = max(worst, abs(p.z - corners[key]))
print("corners matched: %d, furthest from the glTF export: %g" % (matched, worst))
# a size with a pixel on every corner puts every grid vertex on one
if matched != width * depth:
    fail("only %d of %d grid vertices fall on corners of the export" % (matched, width * depth))
allowed = 1e-3 if kind == "exr" else (high - low) / 65535.0 / 2.0 + 1e-3
if worst > allowed:
    fail("a displaced vertex lies %g from the export's corner, more than %g" % (worst, allowed))
print("ok")
