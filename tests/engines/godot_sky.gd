extends SceneTree
# The panorama as Godot 3 takes it for a PanoramaSky: Image.load of the .exr
# and the .hdr, each the texture of a PanoramaSky in an Environment turned as
# the README says (Sky Rotation Degrees 0, 90, 0), and the texels that sky
# shows along the six axes, read from its texture. Godot 3.2's GLES3 renderer,
# drawing a camera along each axis, shows the panorama's point (u, v) at
# direction d, unrotated, where u = atan2(d.x, -d.z) / TAU (from 0 to 1) and
# v = acos(d.y) / PI: its +Z faces the panorama's centre. A sky rotation R
# shows at d what is unrotated at R⁻¹ d.
# usage: godot3-server --no-window -s godot_sky.gd -- PANORAMA.exr PANORAMA.hdr
# Prints "texel KIND AXIS r g b", linear, per file and axis: the mean over a
# small square around the axis.

const AXES = {"px": Vector3(1, 0, 0), "nx": Vector3(-1, 0, 0), "py": Vector3(0, 1, 0),
	"ny": Vector3(0, -1, 0), "pz": Vector3(0, 0, 1), "nz": Vector3(0, 0, -1)}
# the up vector of each axis's face
const UPS = {"px": Vector3(0, 1, 0), "nx": Vector3(0, 1, 0), "py": Vector3(0, 0, -1),
	"ny": Vector3(0, 0, 1), "pz": Vector3(0, 1, 0), "nz": Vector3(0, 1, 0)}

func _init():
	var args = OS.get_cmdline_args()
	var files = []
	for a in args:
		if a.ends_with(".exr") or a.ends_with(".hdr"):
			files.append(a)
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
		# the sky as a scene sets it up: the image as a PanoramaSky's texture,
		# in an Environment turned as the README says
		var texture = ImageTexture.new()
		texture.create_from_image(image, Texture.FLAG_FILTER)
		var sky = PanoramaSky.new()
		sky.panorama = texture
		var environment = Environment.new()
		environment.background_mode = Environment.BG_SKY
		environment.background_sky = sky
		environment.background_sky_rotation_degrees = Vector3(0, 90, 0)
		var rotation = Basis(environment.background_sky_rotation)
		image = environment.background_sky.panorama.get_data()
		if image == null or image.get_width() != 2 * image.get_height():
			print("FAIL ", path, ": the PanoramaSky's texture holds no picture")
			code = 1
			continue
		print("loaded ", path, " ", image.get_size(), " format ", image.get_format())
		image.lock()
		for axis in AXES:
			# the mean over 9 x 9 directions spread over a square a sixteenth
			# of a 90-degree view wide, as the test takes the faces' colour
			var forward = AXES[axis]
			var up = UPS[axis]
			var right = forward.cross(up)
			var sum = Color(0, 0, 0)
			for i in range(9):
				for j in range(9):
					var a = (i - 4) / 64.0
					var b = (j - 4) / 64.0
					var d = rotation.xform_inv((forward + right * a + up * b).normalized())
					var u = fposmod(atan2(d.x, -d.z) / TAU, 1.0)
					var v = acos(clamp(d.y, -1.0, 1.0)) / PI
					var c = image.get_pixel(min(int(u * image.get_width()), image.get_width() - 1),
						min(int(v * image.get_height()), image.get_height() - 1))
					sum = Color(sum.r + c.r, sum.g + c.g, sum.b + c.b)
			print("texel %s %s %f %f %f" % [path.get_extension(), axis, sum.r / 81, sum.g / 81, sum.b / 81])
		image.unlock()
	quit(code)
