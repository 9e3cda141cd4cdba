/*
 * Parses exported models and images from bytes already in memory: glTF as JSON or GLB, OBJ with
 * its material file, binary PLY, binary STL, and PNG through libpng. The glTF, OBJ and PLY readers
 * fill a ReadMesh as they go and stop at the first problem, leaving its text in Error beside
 * whatever was read before it. Offsets into glTF, GLB and PLY data go through readAt, which checks
 * them against the end of the bytes. For glTF, splitGltf first separates the JSON from the binary
 * part, then accessorValues pulls out one attribute at a time. No state is kept between calls.
 */
#include "ExportReaders.h"

#include <nlohmann/json.hpp>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <sstream>

using namespace irr;
using nlohmann::json;

namespace
{

// Copies the bytes as they lie, so value gets the host's byte order; the binary model formats read
// here are little-endian. On failure value keeps what it held, which callers use by starting it at
// 0.
template <typename T>
bool readAt(const std::string& bytes, size_t offset, T& value)
{
	// The second test catches an offset so large that adding the size wraps round to a small
	// number and would pass the first.
	if (offset + sizeof value > bytes.size() || offset + sizeof value < offset)
		return false;
	// A copy rather than a cast pointer, since offsets need not be aligned for T: after one uchar,
	// PLY's next u32 starts at an odd place.
	std::memcpy(&value, bytes.data() + offset, sizeof value);
	return true;
}

// "%20" back to " ": glTF names its files by URI
std::string decodeUri(const std::string& uri)
{
	std::string out;
	for (size_t i = 0; i < uri.size(); ++i)
	{
		// Needs two characters after the sign: in "a%20" the sign is at 1 and 1 + 2 < 4, so it is
		// decoded, while the sign in "a%2" is kept as it is.
		if (uri[i] == '%' && i + 2 < uri.size())
		{
			out += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
			i += 2;
		}
		else
			out += uri[i];
	}
	return out;
}

// A glTF file taken apart: the document, and the bytes its buffer 0 refers to. Bin stays empty for
// a plain .gltf until readGltf fills it from the file the buffer names.
struct GltfParts
{
	json Json;
	std::string Bin;
	bool Binary = false;
};

// Tells GLB from plain JSON by the first four bytes. The failing returns use the comma operator:
// error is assigned, then false is returned.
bool splitGltf(const std::string& bytes, GltfParts& parts, std::string& error)
{
	u32 magic = 0;
	if (readAt(bytes, 0, magic) && magic == 0x46546C67) // "glTF"
	{
		u32 version = 0, length = 0, jsonLength = 0, jsonType = 0;
		// These two results need no check: in a file too short for them version or length stays 0
		// and the test below refuses it.
		readAt(bytes, 4, version);
		readAt(bytes, 8, length);
		if (version != 2 || length != bytes.size())
			return error = "bad GLB header", false;
		// The JSON chunk's length is at 12, its type at 16 and its data at 20. The length is
		// widened to size_t before 20 is added, so that a huge value does not wrap in 32 bits.
		if (!readAt(bytes, 12, jsonLength) || !readAt(bytes, 16, jsonType) || jsonType != 0x4E4F534A
			|| 20 + static_cast<size_t>(jsonLength) > bytes.size() || jsonLength % 4)
			return error = "bad JSON chunk", false;
		parts.Json = json::parse(bytes.substr(20, jsonLength), nullptr, false);
		// With 1000 bytes of JSON the BIN chunk's length is at 1020, its type at 1024 and its data
		// at 1028. The data must end exactly where the file does, so a third chunk or trailing
		// bytes are refused.
		const size_t binAt = 20 + static_cast<size_t>(jsonLength);
		u32 binLength = 0, binType = 0;
		if (!readAt(bytes, binAt, binLength) || !readAt(bytes, binAt + 4, binType)
			|| binType != 0x004E4942 || binAt + 8 + binLength != bytes.size() || binLength % 4)
			return error = "bad BIN chunk", false;
		parts.Bin = bytes.substr(binAt + 8, binLength);
		parts.Binary = true;
	}
	else
		parts.Json = json::parse(bytes, nullptr, false);
	// Parsing was told not to throw, so bad JSON arrives as a discarded value instead.
	if (parts.Json.is_discarded())
		return error = "JSON does not parse", false;
	return true;
}

// The values of one accessor as floats (vectors) or as unsigned integers.
bool accessorValues(const json& gltf, const std::string& bin, int index, int components,
	std::vector<float>* floats, std::vector<u32>* integers, std::string& error)
{
	const json& accessor = gltf["accessors"].at(index);
	const json& view = gltf["bufferViews"].at(accessor["bufferView"].get<int>());
	const int type = accessor["componentType"];
	const size_t size = type == 5126 || type == 5125 ? 4 : type == 5123 ? 2 : 1;
	const size_t count = accessor["count"];
	// Without a byteStride the elements are packed: three floats give 12. With one, vertices may
	// be interleaved, and start + i * stride steps over the other attributes.
	const size_t stride = view.value("byteStride", size * components);
	const size_t start = view.value("byteOffset", 0u) + accessor.value("byteOffset", 0u);
	// The last element needs only its own size, not a whole stride: 4 elements of 12 bytes at
	// stride 32 end at 3 * 32 + 12 = 108. A view without a buffer gives -1 and is refused like any
	// buffer other than 0.
	if (view.value("buffer", -1) != 0 || start + stride * (count - 1) + size * components
		> view.value("byteOffset", 0u) + view["byteLength"].get<size_t>()
		|| view.value("byteOffset", 0u) + view["byteLength"].get<size_t>() > bin.size())
		return error = "accessor " + std::to_string(index) + " runs past its view", false;
	for (size_t i = 0; i < count; ++i)
		for (int c = 0; c < components; ++c)
		{
			const size_t at = start + i * stride + c * size;
			// The caller passes just one of the two vectors, so a type that does not suit it, such
			// as float indices, falls through to the error. Values are appended, never cleared
			// first.
			if (type == 5126 && floats)
			{
				float f = 0.f;
				readAt(bin, at, f);
				floats->push_back(f);
			}
			else if (type == 5123 && integers)
			{
				u16 v = 0;
				readAt(bin, at, v);
				integers->push_back(v);
			}
			else if (type == 5125 && integers)
			{
				u32 v = 0;
				readAt(bin, at, v);
				integers->push_back(v);
			}
			else
				return error = "unexpected component type " + std::to_string(type), false;
		}
	return true;
}

} // end anonymous namespace

// The document written out again by the JSON library, so spacing and key order may differ from the
// file's. Empty when the bytes cannot be split or parsed.
std::string gltfJson(const std::string& bytes)
{
	GltfParts parts;
	std::string error;
	return splitGltf(bytes, parts, error) ? parts.Json.dump() : "";
}

// Follows the chain scene, node, mesh, primitive, taking the first node and the first primitive.
// No transform of the node is applied: positions are as stored.
ReadMesh readGltf(const std::string& bytes, const FileSet& files)
{
	ReadMesh mesh;
	GltfParts parts;
	if (!splitGltf(bytes, parts, mesh.Error))
		return mesh;
	try
	{
		const json& gltf = parts.Json;
		const json& buffer = gltf["buffers"].at(0);
		// A buffer with a uri takes its bytes from files; one without keeps the BIN chunk that
		// splitGltf found.
		if (buffer.contains("uri"))
		{
			const FileSet::const_iterator bin = files.find(decodeUri(buffer["uri"]));
			if (bin == files.end())
				return mesh.Error = "no file for buffer " + buffer["uri"].get<std::string>(), mesh;
			parts.Bin = bin->second;
		}
		// Only too few bytes are an error, because a GLB pads its BIN chunk to a multiple of 4 and
		// may hold a little more than byteLength.
		if (parts.Bin.size() < buffer["byteLength"].get<size_t>())
			return mesh.Error = "buffer shorter than its byteLength", mesh;

		// The default scene is optional in glTF; scene 0 is taken when none is named.
		const json& node = gltf["nodes"].at(gltf["scenes"].at(gltf.value("scene", 0))["nodes"].at(0).get<int>());
		mesh.Name = node.value("name", "");
		const json& primitive = gltf["meshes"].at(node["mesh"].get<int>())["primitives"].at(0);
		if (primitive.value("mode", 4) != 4)
			return mesh.Error = "not a triangle list", mesh;
		const json& attributes = primitive["attributes"];

		std::vector<float> v;
		if (!accessorValues(gltf, parts.Bin, attributes["POSITION"], 3, &v, nullptr, mesh.Error))
			return mesh;
		for (size_t i = 0; i + 2 < v.size(); i += 3)
			mesh.Positions.push_back(core::vector3df(v[i], v[i + 1], v[i + 2]));
		// v is reused for each attribute and accessorValues appends, so without clearing it the
		// normals would begin with the positions.
		v.clear();
		if (!accessorValues(gltf, parts.Bin, attributes["NORMAL"], 3, &v, nullptr, mesh.Error))
			return mesh;
		for (size_t i = 0; i + 2 < v.size(); i += 3)
			mesh.Normals.push_back(core::vector3df(v[i], v[i + 1], v[i + 2]));
		v.clear();
		if (!accessorValues(gltf, parts.Bin, attributes["TEXCOORD_0"], 2, &v, nullptr, mesh.Error))
			return mesh;
		for (size_t i = 0; i + 1 < v.size(); i += 2)
			mesh.TexCoords.push_back(core::vector2df(v[i], v[i + 1]));
		v.clear();
		if (!accessorValues(gltf, parts.Bin, attributes["COLOR_0"], 3, &v, nullptr, mesh.Error))
			return mesh;
		for (size_t i = 0; i + 2 < v.size(); i += 3)
			mesh.Colours.push_back({v[i], v[i + 1], v[i + 2]});
		if (!accessorValues(gltf, parts.Bin, primitive["indices"], 1, nullptr, &mesh.Indices, mesh.Error))
			return mesh;

		const json& material = gltf["materials"].at(primitive["material"].get<int>());
		const json& texture = gltf["textures"].at(
			material["pbrMetallicRoughness"]["baseColorTexture"]["index"].get<int>());
		const json& image = gltf["images"].at(texture["source"].get<int>());
		// An image stored inside the file has no uri, and leaves the name empty.
		mesh.TextureName = image.contains("uri") ? decodeUri(image["uri"]) : "";
	}
	catch (const json::exception& e)
	{
		// An index that at() finds out of range, or a value of the wrong JSON type, ends up here;
		// what was read before stays in mesh.
		mesh.Error = e.what();
	}
	return mesh;
}

// Goes line by line and skips keys it does not know. Each v line carries six numbers, the position
// and then the colour.
ReadMesh readObj(const std::string& text, const FileSet& files)
{
	ReadMesh mesh;
	std::istringstream in(text);
	std::string line, mtl;
	while (std::getline(in, line))
	{
		std::istringstream fields(line);
		std::string key;
		fields >> key;
		if (key == "v")
		{
			core::vector3df p;
			std::array<float, 3> c;
			fields >> p.X >> p.Y >> p.Z >> c[0] >> c[1] >> c[2];
			mesh.Positions.push_back(p);
			mesh.Colours.push_back(c);
		}
		else if (key == "vt")
		{
			core::vector2df t;
			fields >> t.X >> t.Y;
			mesh.TexCoords.push_back(t);
		}
		else if (key == "vn")
		{
			core::vector3df n;
			fields >> n.X >> n.Y >> n.Z;
			mesh.Normals.push_back(n);
		}
		else if (key == "f")
		{
			std::string corner;
			int n = 0;
			while (fields >> corner)
			{
				u32 v = 0, t = 0, vn = 0;
				char slash1 = 0, slash2 = 0;
				std::istringstream c(corner);
				c >> v >> slash1 >> t >> slash2 >> vn;
				// The three numbers of a corner must agree, so that one index serves positions,
				// texture coordinates and normals alike. OBJ counts from 1: "5/5/5" is stored as
				// 4, and 0 is refused before v - 1 could wrap.
				if (!c || slash1 != '/' || slash2 != '/' || v != t || v != vn || v == 0)
					return mesh.Error = "face corner '" + corner + "' is not i/i/i", mesh;
				mesh.Indices.push_back(v - 1);
				++n;
			}
			if (n != 3)
				return mesh.Error = "a face of " + std::to_string(n) + " corners", mesh;
		}
		else if (key == "mtllib")
			std::getline(fields >> std::ws, mtl);
		// A blank line, or the loop over a face's corners, also leaves the stream failed, but at
		// its end, which is why eof is let through.
		if (!fields && !fields.eof())
			return mesh.Error = "cannot read '" + line + "'", mesh;
	}
	const FileSet::const_iterator material = files.find(mtl);
	if (material == files.end())
		return mesh.Error = "no material file '" + mtl + "'", mesh;
	std::istringstream m(material->second);
	while (std::getline(m, line))
		if (line.compare(0, 7, "map_Kd ") == 0)
			mesh.TextureName = line.substr(7);
	return mesh;
}

// The header's property list drives the reading: types and order give each value's place, so the
// vertex layout is not fixed here.
ReadMesh readPly(const std::string& bytes)
{
	ReadMesh mesh;
	const std::string::size_type end = bytes.find("end_header\n");
	if (bytes.compare(0, 4, "ply\n") != 0 || end == std::string::npos)
		return mesh.Error = "no PLY header", mesh;
	std::istringstream header(bytes.substr(0, end));
	std::string line, element;
	size_t vertices = 0, faces = 0;
	std::vector<std::pair<std::string, std::string>> properties; // of the vertex: type, name
	bool littleEndian = false, faceList = false;
	while (std::getline(header, line))
	{
		std::istringstream f(line);
		std::string key;
		f >> key;
		if (key == "format")
		{
			std::string format;
			f >> format;
			littleEndian = format == "binary_little_endian";
		}
		else if (key == "element")
		{
			size_t count = 0;
			f >> element >> count;
			(element == "vertex" ? vertices : faces) = count;
		}
		else if (key == "property" && element == "vertex")
		{
			std::string type, name;
			f >> type >> name;
			properties.push_back({type, name});
		}
		else if (key == "property" && element == "face")
			faceList = line == "property list uchar uint vertex_indices";
	}
	if (!littleEndian || !faceList)
		return mesh.Error = "not binary little-endian with uchar/uint face lists", mesh;

	// Skips "end_header" and its newline, 11 characters, to the first byte of vertex data.
	size_t at = end + 11;
	std::map<std::string, float> value;
	for (size_t i = 0; i < vertices; ++i)
	{
		for (const auto& p : properties)
		{
			if (p.first == "float")
			{
				float f = 0;
				if (!readAt(bytes, at, f))
					return mesh.Error = "vertices cut short", mesh;
				value[p.second] = f;
				at += 4;
			}
			else if (p.first == "uchar")
			{
				u8 b = 0;
				if (!readAt(bytes, at, b))
					return mesh.Error = "vertices cut short", mesh;
				value[p.second] = b;
				at += 1;
			}
			else
				return mesh.Error = "property type " + p.first, mesh;
		}
		// A name the header never declared reads as 0, since the map creates it. Colours declared
		// as uchar stay in 0 to 255, unscaled.
		mesh.Positions.push_back(core::vector3df(value["x"], value["y"], value["z"]));
		mesh.Normals.push_back(core::vector3df(value["nx"], value["ny"], value["nz"]));
		mesh.Colours.push_back({value["red"], value["green"], value["blue"]});
		mesh.TexCoords.push_back(core::vector2df(value["texture_u"], value["texture_v"]));
	}
	for (size_t k = 0; k < faces; ++k)
	{
		u8 n = 0;
		if (!readAt(bytes, at, n) || n != 3)
			return mesh.Error = "face " + std::to_string(k) + " is not a triangle", mesh;
		at += 1;
		for (int c = 0; c < 3; ++c, at += 4)
		{
			u32 v = 0;
			if (!readAt(bytes, at, v))
				return mesh.Error = "faces cut short", mesh;
			mesh.Indices.push_back(v);
		}
	}
	// Every byte must be accounted for: a wrong count or a misread property size would leave at
	// short of the end.
	if (at != bytes.size())
		return mesh.Error = "bytes after the last face", mesh;
	return mesh;
}

std::vector<StlTriangle> readStl(const std::string& bytes, std::string& error)
{
	std::vector<StlTriangle> triangles;
	u32 count = 0;
	if (bytes.compare(0, 5, "solid") == 0)
		return error = "begins with 'solid', as an ASCII STL does", triangles;
	// An 80-byte header, a 4-byte count, then 50 bytes for each triangle: 2 triangles make exactly
	// 184 bytes. This exact match is what lets the loop below copy without further checks.
	if (!readAt(bytes, 80, count) || bytes.size() != 84 + 50 * static_cast<size_t>(count))
		return error = "size does not match the triangle count", triangles;
	for (u32 k = 0; k < count; ++k)
	{
		float f[12];
		// Takes 48 of a record's 50 bytes, the normal and three corners; the 2 attribute bytes
		// after them are not read.
		std::memcpy(f, bytes.data() + 84 + 50 * static_cast<size_t>(k), sizeof f);
		StlTriangle t;
		t.Normal = core::vector3df(f[0], f[1], f[2]);
		for (int c = 0; c < 3; ++c)
			t.Corners[c] = core::vector3df(f[3 + 3 * c], f[4 + 3 * c], f[5 + 3 * c]);
		triangles.push_back(t);
	}
	return triangles;
}

namespace
{

// The read position in a PNG held in memory, handed to readBytes through libpng's io pointer.
// Bytes is borrowed and must outlive the read.
struct PngSource
{
	const std::string* Bytes;
	size_t At;
};

// libpng calls this for each piece it wants. png_error does not return but jumps to the setjmp in
// readRows, so the copy is never reached with too few bytes.
void readBytes(png_structp png, png_bytep data, png_size_t length)
{
	PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
	if (source->At + length > source->Bytes->size())
		png_error(png, "cut short");
	std::memcpy(data, source->Bytes->data() + source->At, length);
	source->At += length;
}

// libpng's jump skips nothing with a destructor here: rows is filled outside.
bool readRows(PngSource* source, ReadPng* out, std::vector<png_bytep>* rows,
	std::vector<unsigned char>* pixels)
{
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png ? png_create_info_struct(png) : nullptr;
	// setjmp gives 0 when first passed; any later libpng error comes back here with another value,
	// and the same branch frees both structures.
	if (!info || setjmp(png_jmpbuf(png)))
	{
		png_destroy_read_struct(&png, &info, nullptr);
		return false;
	}
	png_set_read_fn(png, source, readBytes);
	png_read_info(png, info);
	out->Width = png_get_image_width(png, info);
	out->Height = png_get_image_height(png, info);
	out->BitDepth = png_get_bit_depth(png, info);
	out->ColourType = png_get_color_type(png, info);
	const size_t rowBytes = png_get_rowbytes(png, info);
	pixels->resize(rowBytes * out->Height);
	rows->resize(out->Height);
	// libpng writes through these pointers into pixels, so pixels must have its full size before
	// they are taken and must not be resized after.
	for (unsigned y = 0; y < out->Height; ++y)
		(*rows)[y] = pixels->data() + y * rowBytes;
	png_read_image(png, rows->data());
	// Reads on to the end of the file, so that text chunks placed after the image are found too.
	// The text belongs to info and has to be taken before the structures are destroyed.
	png_read_end(png, info);
	png_textp text = nullptr;
	const int n = png_get_text(png, info, &text, nullptr);
	for (int i = 0; i < n; ++i)
		out->Text[text[i].key] = text[i].text;
	png_destroy_read_struct(&png, &info, nullptr);
	return true;
}

} // end anonymous namespace

ReadPng readPng(const std::string& bytes)
{
	ReadPng png;
	PngSource source{&bytes, 0};
	std::vector<png_bytep> rows;
	std::vector<unsigned char> pixels;
	if (!readRows(&source, &png, &rows, &pixels))
		return png;
	// PNG stores 16-bit samples high byte first: bytes 0x12 and 0x34 become 0x1234, which is 4660.
	// At other depths each byte of the rows becomes one entry.
	if (png.BitDepth == 16)
		for (size_t i = 0; i + 1 < pixels.size(); i += 2)
			png.Samples.push_back(pixels[i] << 8 | pixels[i + 1]);
	else
		png.Samples.assign(pixels.begin(), pixels.end());
	// Set only after the whole file was read; a failed read may still have filled in the size and
	// format.
	png.Ok = true;
	return png;
}
