"""The panorama as Blender's world: an Environment Texture node
(equirectangular) on the world's background, and a camera of 90 degrees at
the origin looking along each of the exports' six axes, rendered by Cycles
into OUT_DIR/AXIS.png, for each panorama in turn. The exports' axes are
Blender's as its glTF importer turns them: (x, y, z) in a file is (x, -z, y)
in Blender.
usage: blender -b --factory-startup --python blender_sky.py -- SIZE PANORAMA OUT_DIR [PANORAMA OUT_DIR]..."""
import math
import sys

import bpy
from mathutils import Matrix, Vector

args = sys.argv[sys.argv.index("--") + 1:]
size, sets = int(args[0]), list(zip(args[1::2], args[2::2]))

# the view along each axis of the files, with the up vector of its face
VIEWS = {"px": ((1, 0, 0), (0, 1, 0)), "nx": ((-1, 0, 0), (0, 1, 0)), "py": ((0, 1, 0), (0, 0, -1)),
         "ny": ((0, -1, 0), (0, 0, 1)), "pz": ((0, 0, 1), (0, 1, 0)), "nz": ((0, 0, -1), (0, 1, 0))}


def blender_axes(v):
    x, y, z = v
    return Vector((x, -z, y))


scene = bpy.context.scene
for thing in list(bpy.data.objects):
    bpy.data.objects.remove(thing)
world = bpy.data.worlds.new("sky")
scene.world = world
world.use_nodes = True
nodes = world.node_tree.nodes
texture = nodes.new("ShaderNodeTexEnvironment")
texture.projection = "EQUIRECTANGULAR"
texture.interpolation = "Linear"
world.node_tree.links.new(texture.outputs["Color"], nodes["Background"].inputs["Color"])
nodes["Background"].inputs["Strength"].default_value = 1.0

scene.render.engine = "CYCLES"
scene.cycles.device = "CPU"
scene.cycles.samples = 16
scene.cycles.use_denoising = False
scene.cycles.use_adaptive_sampling = False
# each pixel the mean over its own square, as the test compares them
scene.cycles.pixel_filter_type = "BOX"
scene.cycles.filter_width = 1.0
scene.render.resolution_x = scene.render.resolution_y = size
scene.render.resolution_percentage = 100
scene.render.threads_mode = "FIXED"
scene.render.threads = 2
scene.view_settings.view_transform = "Standard"
scene.view_settings.look = "None"
scene.view_settings.exposure = 0
scene.view_settings.gamma = 1
scene.display_settings.display_device = "sRGB"
scene.render.image_settings.file_format = "PNG"
scene.render.image_settings.color_mode = "RGB"
scene.render.image_settings.color_depth = "8"

camera_data = bpy.data.cameras.new("camera")
camera_data.sensor_fit = "HORIZONTAL"
camera_data.angle = math.pi / 2
camera = bpy.data.objects.new("camera", camera_data)
scene.collection.objects.link(camera)
scene.camera = camera

for panorama, out in sets:
    texture.image = bpy.data.images.load(panorama)
    texture.image.colorspace_settings.name = "Linear"
    for name, (look, up) in VIEWS.items():
        forward, upward = blender_axes(look), blender_axes(up)
        right = forward.cross(upward)
        # a camera looks along its local -Z with local +Y up
        camera.matrix_world = Matrix((right, upward, -forward)).transposed().to_4x4()
        scene.render.filepath = f"{out}/{name}.png"
        bpy.ops.render.render(write_still=True)
    print("blender-sky: rendered", panorama)
