extends SceneTree
# The panorama as Godot 3 reads it for a PanoramaSky: Image.load of the .exr
# and the .hdr, and the texels its sky shows along the six axes, rotated as
# the README says (Sky Rotation Degrees 0, 90, 0). Godot 3.2's GLES3 renderer,
# drawing a camera along each axis, shows the panorama's point (u, v) at
# direction d, unrotated, where u = atan2(d.x, -d.z) / TAU (from 0 to 1) and
# v = acos(d.y) / PI: its +Z faces the panorama's centre. A sky rotation R
# shows at d what is unrotated at R⁻¹ d.
# usage: godot3-server --no-window -s godot_sky.gd -- PANORAMA.exr PANORAMA.hdr
# Prints "texel KIND AXIS r g b", linear, per file and axis.

const AXES = {"px": Vector3(1, 0, 0), "nx": Vector3(-1, 0, 0), "py": Vector3(0, 1, 0),
	"ny": Vector3(0, -1, 0), "pz": Vector3(0, 0, 1), "nz": Vector3(0, 0, -1)}

func _init():
	var args = OS.get_cmdline_args()
	var files = []
	for a in args:
		if a.ends_with(".exr") or a.ends_with(".hdr"):
			files.append(a)
	var rotation = Basis(Vector3(0, 1, 0), deg2rad(90))
	var code = 0
	if files.size() != 2:
		print("FAIL want a .exr and a .hdr, have ", files)
		code = 1
	for path in files:
		var image = Image.new()
		var err = image.load(path)
		if err != OK or image.get_width() != 2 * image.get_height():
			print("FAIL ", path, ": Image.load gives ", err, ", ", image.get_size())
			code = 1
			continue
		print("loaded ", path, " ", image.get_size(), " format ", image.get_format())
		image.lock()
		for axis in AXES:
			var d = rotation.xform_inv(AXES[axis])
			var u = fposmod(atan2(d.x, -d.z) / TAU, 1.0)
			var v = acos(clamp(d.y, -1.0, 1.0)) / PI
			var w = image.get_width()
			var h = image.get_height()
			var cx = int(u * w)
			var cy = min(int(v * h), h - 1)
			# a 3 x 3 mean, wrapping across the panorama's side edges
			var sum = Color(0, 0, 0)
			var n = 0
			for dy in range(-1, 2):
				for dx in range(-1, 2):
					var y = cy + dy
					if y < 0 or y >= h:
						continue
					var c = image.get_pixel(posmod(cx + dx, w), y)
					sum = Color(sum.r + c.r, sum.g + c.g, sum.b + c.b)
					n += 1
			print("texel %s %s %f %f %f" % [path.get_extension(), axis, sum.r / n, sum.g / n, sum.b / n])
		image.unlock()
	quit(code)
