# Godot loads a heightmap the way a terrain does: Image.load, a HeightMapShape
# built from its pixels, and rays cast down onto it from above. Each ray must
# land on the height selvarinth-world wrote, as far as Godot keeps it.
# usage: godot3-server --no-window -s godot_heights.gd -- IMAGE LEVELS.r16 SIDECAR.json KIND
#   KIND exr: the image holds world units; png: 0 to 1 from lowest to highest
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
		fail("usage: -s godot_heights.gd -- IMAGE LEVELS.r16 SIDECAR.json exr|png")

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

var body
var width
var depth
var heights = PoolRealArray()
var truth = PoolRealArray()
var step16 = 0.0

func build():
	var sidecar = File.new()
	if sidecar.open(args[2], File.READ) != OK:
		return fail("cannot open " + args[2])
	var meta = parse_json(sidecar.get_as_text())
	var low = meta["height of 0"]
	var high = meta["height of 65535"]
	step16 = (high - low) / 65535.0
	var image = Image.new()
	if image.load(args[0]) != OK:
		return fail("Image.load cannot read " + args[0])
	width = image.get_width()
	depth = image.get_height()
	if width != int(meta["resolution"][0]) or depth != int(meta["resolution"][1]):
		return fail("the image is %dx%d, the sidecar says %s" % [width, depth, meta["resolution"]])
	print("Image.load read ", args[0], " as format ", image.get_format())
	image.lock()
	for z in range(depth):
		for x in range(width):
			var v = image.get_pixel(x, z).r
			if args[3] == "png":
				v = low + v * (high - low)
			heights.append(v)
	image.unlock()
	# the exact heights, from the 16-bit levels and the sidecar's scale
	var levels = File.new()
	if levels.open(args[1], File.READ) != OK:
		return fail("cannot open " + args[1])
	levels.endian_swap = false
	for i in range(width * depth):
		truth.append(low + levels.get_16() * step16)

	var shape = HeightMapShape.new()
	shape.map_width = width
	shape.map_depth = depth
	shape.map_data = heights
	var collision = CollisionShape.new()
	collision.shape = shape
	body = StaticBody.new()
	body.add_child(collision)
	root.add_child(body)

func check():
	var space = root.get_world().direct_space_state
	var worst_ray = 0.0
	var worst_truth = 0.0
	var casts = 0
	# a HeightMapShape is centred: vertex (x, z) lies at x - (width - 1) / 2;
	# a ray down the shape's far edges may slip past it, so those are left out
	for z in range(0, depth - 1, 3):
		for x in range(0, width - 1, 3):
			var at = Vector3(x - (width - 1) / 2.0, 0.0, z - (depth - 1) / 2.0)
			var hit = space.intersect_ray(at + Vector3(0, 1000, 0), at - Vector3(0, 1000, 0))
			if hit.empty():
				return fail("no hit at pixel %d, %d" % [x, z])
			casts += 1
			var wrote = heights[x + z * width]
			worst_ray = max(worst_ray, abs(hit.position.y - wrote))
			worst_truth = max(worst_truth, abs(wrote - truth[x + z * width]))
	print("rays: %d, furthest from the image: %f, image furthest from the written heights: %f"
		% [casts, worst_ray, worst_truth])
	if worst_ray > 1e-3:
		return fail("a ray landed %f away from the heights Godot read" % worst_ray)
	# Godot 3.2 keeps EXR as half floats (11 bits) and 16-bit PNG as its high
	# 8 bits, each cut rather than rounded: up to one step of what it keeps off.
	# The 16-bit levels themselves lie within half a step of the true heights.
	var low = truth[0]
	var high = truth[0]
	for t in truth:
		low = min(low, t)
		high = max(high, t)
	var allowed = step16 / 2.0 + 1e-4
	if args[3] == "exr":
		allowed += max(abs(low), abs(high)) / 1024.0
	else:
		allowed += (high - low) / 255.0
	if worst_truth > allowed:
		return fail("Godot read heights %f from the written ones, more than %f" % [worst_truth, allowed])
	print("ok")
	quit(0)
