# Godot loads a heightmap the way a terrain does: Image.load, a HeightMapShape
# built from its pixels on a body placed and scaled by the sidecar's numbers
# (its "centre" and "pixel size"), and rays cast down from above at the glTF
# export's corners, in world coordinates as a user's scene would. Each ray
# must land on the corner's height, as far as Godot keeps the heights.
# usage: godot3-server --no-window -s godot_heights.gd -- IMAGE SIDECAR.json CORNERS.txt KIND
#   KIND exr: the image holds world units; png: 0 to 1 from lowest to highest
#   CORNERS.txt: "x y z" lines, the export's corners (gltf_corners.py)
extends SceneTree

var args = []
var frames = 0

var failed = false

func fail(message):
	print("FAIL: ", message)
	failed = true
	OS.exit_code = 1
	quit()

func _init():
	var given = Array(OS.get_cmdline_args())
	args = given.slice(given.find("--") + 1, given.size() - 1)
	if args.size() != 4:
		fail("usage: -s godot_heights.gd -- IMAGE SIDECAR.json CORNERS.txt exr|png")

# The physics space answers rays once the body is in the tree: a frame later.
func _idle(_delta):
	frames += 1
	if failed:
		return true
	if frames == 1:
		build()
	elif frames == 3:
		check()
	return false

var meta
var low
var high

func build():
	var sidecar = File.new()
	if sidecar.open(args[1], File.READ) != OK:
		return fail("cannot open " + args[1])
	meta = parse_json(sidecar.get_as_text())
	low = meta["height of 0"]
	high = meta["height of 65535"]
	var image = Image.new()
	if image.load(args[0]) != OK:
		return fail("Image.load cannot read " + args[0])
	var width = image.get_width()
	var depth = image.get_height()
	if width != int(meta["resolution"][0]) or depth != int(meta["resolution"][1]):
		return fail("the image is %dx%d, the sidecar says %s" % [width, depth, meta["resolution"]])
	print("Image.load read ", args[0], " as format ", image.get_format())
	var heights = PoolRealArray()
	image.lock()
	for z in range(depth):
		for x in range(width):
			var v = image.get_pixel(x, z).r
			if args[3] == "png":
				v = low + v * (high - low)
			heights.append(v)
	image.unlock()

	var shape = HeightMapShape.new()
	shape.map_width = width
	shape.map_depth = depth
	shape.map_data = heights
	var collision = CollisionShape.new()
	collision.shape = shape
	var body = StaticBody.new()
	body.add_child(collision)
	# the recipe: the shape is centred on its node, one unit a pixel, so the
	# node goes to the map's centre, scaled by the pixel size on x and z
	var size = meta["pixel size"]
	body.transform = Transform(Basis().scaled(Vector3(size[0], 1.0, size[1])),
		Vector3(meta["centre"]["x"], 0.0, meta["centre"]["z"]))
	root.add_child(body)

func check():
	var corners = File.new()
	if corners.open(args[2], File.READ) != OK:
		return fail("cannot open " + args[2])
	var extent = meta["extent"]
	var space = root.get_world().direct_space_state
	var worst = 0.0
	var casts = 0
	var line = 0
	while not corners.eof_reached():
		var text = corners.get_line()
		if text.empty():
			continue
		var p = text.split_floats(" ")
		line += 1
		# every fifth corner each way; a ray down the map's own edges may
		# slip past the shape's border, so those are left out
		var step = 10.0 * 5.0
		var on_x = fmod(p[0] - extent["x"][0], step)
		var on_z = fmod(p[2] - extent["z"][0], step)
		if abs(on_x) > 1e-3 or abs(on_z) > 1e-3:
			continue
		if p[0] <= extent["x"][0] or p[0] >= extent["x"][1] or p[2] <= extent["z"][0] or p[2] >= extent["z"][1]:
			continue
		var at = Vector3(p[0], 0.0, p[2])
		var hit = space.intersect_ray(at + Vector3(0, 1000, 0), at - Vector3(0, 1000, 0))
		if hit.empty():
			return fail("no hit at the export's corner %s, %s" % [p[0], p[2]])
		casts += 1
		worst = max(worst, abs(hit.position.y - p[1]))
	print("rays: %d at the export's corners, furthest from them: %f" % [casts, worst])
	if casts < 300:
		return fail("only %d of %d corners were cast at" % [casts, line])
	# Godot 3.2 keeps EXR as half floats (11 bits) and 16-bit PNG as its high
	# 8 bits, each cut rather than rounded: up to one step of what it keeps off.
	# The 16-bit levels themselves lie within half a step of the true heights.
	var allowed = (high - low) / 65535.0 / 2.0 + 1e-3
	if args[3] == "exr":
		allowed += max(abs(low), abs(high)) / 1024.0
	else:
		allowed += (high - low) / 255.0
	if worst > allowed:
		return fail("a ray landed %f from the export's corner, more than %f" % [worst, allowed])
	print("ok")
	quit(0)
