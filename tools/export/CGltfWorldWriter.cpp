#include "export/CGltfWorldWriter.h"

#include "export/LittleEndian.h"
#include "export/WorldMesh.h"
#include "export/WorldWriters.h"

#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include <array>
#include <cctype>
#include <cmath>
#include <sstream>

using namespace irr;

namespace
{

// glTF takes vertex colours as linear light and the base colour texture as
// sRGB. The viewer multiplies the texel by the shade as they are stored, so
// the shade goes in decoded: texel times shade again, once the renderer
// encodes the product for the screen.
f32 linearFromSrgb(u32 channel)
{
	static const std::array<f32, 256> Table = [] {
		std::array<f32, 256> t;
		for (u32 c = 0; c < 256; ++c)
		{
			const f64 s = c / 255.0;
			t[c] = static_cast<f32>(s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4));
		}
		return t;
	}();
	return Table[channel & 255];
}

// A relative URI for a file beside the model: every byte but the unreserved
// ones percent-encoded, so spaces and the like survive.
std::string uriOf(const std::string& fileName)
{
	static const char* const Hex = "0123456789ABCDEF";
	std::string uri;
	for (unsigned char c : fileName)
	{
		if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
			uri += static_cast<char>(c);
		else
		{
			uri += '%';
			uri += Hex[c >> 4];
			uri += Hex[c & 15];
		}
	}
	return uri;
}

// A view of the bytes from start to the buffer's end, which is then padded to 4 bytes.
int addView(tinygltf::Model& model, std::vector<unsigned char>& data, size_t start, int target)
{
	tinygltf::BufferView view;
	view.buffer = 0;
	view.byteOffset = start;
	view.byteLength = data.size() - start;
	view.target = target;
	model.bufferViews.push_back(view);
	while (data.size() % 4)
		data.push_back(0);
	return static_cast<int>(model.bufferViews.size()) - 1;
}

int addAccessor(tinygltf::Model& model, int view, int componentType, int type, size_t count)
{
	tinygltf::Accessor accessor;
	accessor.bufferView = view;
	accessor.componentType = componentType;
	accessor.type = type;
	accessor.count = count;
	model.accessors.push_back(accessor);
	return static_cast<int>(model.accessors.size()) - 1;
}

} // end anonymous namespace

CGltfWorldWriter::CGltfWorldWriter(bool binary) : Binary(binary)
{
}

// Four float attributes, 44 bytes a vertex; the indices, 32 bits wide past
// 65,535 vertices; the atlas; each view padded to 4 bytes.
std::uint64_t CGltfWorldWriter::binaryChunkBytes(std::uint64_t vertices, std::uint64_t triangles,
	std::uint64_t atlasBytes)
{
	const auto padded = [](std::uint64_t bytes) { return (bytes + 3) / 4 * 4; };
	return 44 * vertices + padded(3 * triangles * (vertices > 65535 ? 4 : 2)) + padded(atlasBytes);
}

// A .glb's header, chunks and whole length are 32 bits. The JSON chunk of
// this one model stays within a few kilobytes; 64 KiB are kept for it.
std::string CGltfWorldWriter::glbRefusal(std::uint64_t chunkBytes)
{
	const std::uint64_t most = 0xffffffffull;
	const std::uint64_t atLeast = 12 + 8 + 8 + chunkBytes; // header, JSON chunk's, binary chunk's
	if (atLeast + 65536 <= most)
		return "";
	return "a .glb holds at most " + std::to_string(most) + " bytes (4 GiB), and this world's would take "
		+ "more than " + std::to_string(atLeast) + "; write a .gltf, whose .bin beside it has no such limit";
}

std::string CGltfWorldWriter::sizeRefusal(const WorldMesh& world) const
{
	if (!Binary)
		return "";
	std::string atlas;
	world.atlasPng(atlas); // a missing atlas fails in writeWorld, with its own reason
	return glbRefusal(binaryChunkBytes(world.vertexCount(), world.triangleCount(), atlas.size()));
}

// One mesh of positions, normals, TEXCOORD_0, COLOR_0 and 16-bit indices (32
// when 65535, which glTF reserves, is one of them); one unlit, opaque
// material whose base colour is the atlas, sampled linearly and clamped to
// the edge; one node named after the world.
std::string CGltfWorldWriter::writeWorld(const WorldMesh& world, const std::string& path,
	std::vector<ExportFile>& files)
{
	std::string atlas;
	const std::string unencoded = world.atlasPng(atlas);
	if (!unencoded.empty())
		return unencoded;
	if (Binary)
	{
		const std::string tooBig = glbRefusal(binaryChunkBytes(world.vertexCount(), world.triangleCount(),
			atlas.size()));
		if (!tooBig.empty())
			return tooBig;
	}

	tinygltf::Model model;
	model.asset.version = "2.0";
	model.asset.generator = "selvarinth-world";
	model.extensionsUsed.push_back("KHR_materials_unlit");

	const u32 n = world.vertexCount();
	std::vector<unsigned char> data;
	data.reserve(binaryChunkBytes(n, world.triangleCount(), atlas.size()));
	tinygltf::Primitive primitive;
	primitive.mode = TINYGLTF_MODE_TRIANGLES;
	primitive.material = 0;

	// One float attribute of every vertex, its values appended by put(i).
	const auto addAttribute = [&](const char* name, int type, const auto& put) {
		const size_t start = data.size();
		for (u32 i = 0; i < n; ++i)
			put(i);
		const int view = addView(model, data, start, TINYGLTF_TARGET_ARRAY_BUFFER);
		primitive.attributes[name] =
			addAccessor(model, view, TINYGLTF_COMPONENT_TYPE_FLOAT, type, n);
	};
	const auto putVector = [&](const core::vector3df& v) {
		appendLittleEndian(data, v.X);
		appendLittleEndian(data, v.Y);
		appendLittleEndian(data, v.Z);
	};

	// positions, with the bounds glTF asks of them
	std::vector<double> low(3, 0.0), high(3, 0.0);
	addAttribute("POSITION", TINYGLTF_TYPE_VEC3, [&](u32 i) {
		const core::vector3df p = world.position(i);
		putVector(p);
		const f32 c[3] = {p.X, p.Y, p.Z};
		for (int a = 0; a < 3; ++a)
		{
			if (i == 0 || c[a] < low[a])
				low[a] = c[a];
			if (i == 0 || c[a] > high[a])
				high[a] = c[a];
		}
	});
	model.accessors.back().minValues = low;
	model.accessors.back().maxValues = high;

	addAttribute("NORMAL", TINYGLTF_TYPE_VEC3, [&](u32 i) { putVector(world.normal(i)); });

	// the engine's (0, 0) is the image's top left corner, as in glTF
	addAttribute("TEXCOORD_0", TINYGLTF_TYPE_VEC2, [&](u32 i) {
		const core::vector2df t = world.texCoord(i);
		appendLittleEndian(data, t.X);
		appendLittleEndian(data, t.Y);
	});

	addAttribute("COLOR_0", TINYGLTF_TYPE_VEC3, [&](u32 i) {
		const video::SColor c = world.colour(i);
		putVector(core::vector3df(linearFromSrgb(c.getRed()), linearFromSrgb(c.getGreen()),
			linearFromSrgb(c.getBlue())));
	});

	// 16 bits as the node has them, unless 65535, which glTF reserves, could occur
	const bool wide = n > 65535;
	size_t start = data.size();
	for (u32 k = 0; k < world.triangleCount(); ++k)
	{
		u32 corners[3];
		world.triangle(k, corners);
		for (u32 c : corners)
		{
			if (wide)
				appendLittleEndian(data, c);
			else
				appendLittleEndian(data, static_cast<u16>(c));
		}
	}
	const int view = addView(model, data, start, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
	primitive.indices = addAccessor(model, view,
		wide ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT : TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
		TINYGLTF_TYPE_SCALAR, 3 * static_cast<size_t>(world.triangleCount()));

	tinygltf::Image image;
	image.name = "atlas";
	if (Binary)
	{
		start = data.size();
		data.insert(data.end(), atlas.begin(), atlas.end());
		image.bufferView = addView(model, data, start, 0); // no target: not vertex data
		image.mimeType = "image/png";
	}
	else
		image.uri = uriOf(fileNameOf(companionOf(path, "-atlas.png")));
	model.images.push_back(image);

	tinygltf::Sampler sampler;
	sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
	sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR; // the viewer loads it without mip-maps
	sampler.wrapS = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
	sampler.wrapT = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
	model.samplers.push_back(sampler);

	tinygltf::Texture texture;
	texture.source = 0;
	texture.sampler = 0;
	model.textures.push_back(texture);

	// unlit, as the viewer draws it; the fallback for renderers without the
	// extension is a dull, non-metallic surface
	tinygltf::Material material;
	material.name = "atlas";
	material.pbrMetallicRoughness.baseColorTexture.index = 0;
	material.pbrMetallicRoughness.metallicFactor = 0.0;
	material.pbrMetallicRoughness.roughnessFactor = 1.0;
	material.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object());
	model.materials.push_back(material);

	tinygltf::Mesh mesh;
	mesh.name = world.name();
	mesh.primitives.push_back(primitive);
	model.meshes.push_back(mesh);

	tinygltf::Node node;
	node.name = world.name();
	node.mesh = 0;
	model.nodes.push_back(node);

	tinygltf::Scene scene;
	scene.name = world.name();
	scene.nodes.push_back(0);
	model.scenes.push_back(scene);
	model.defaultScene = 0;

	// TinyGLTF's stream writer embeds every buffer but a .glb's own. The
	// .gltf's goes beside it instead: the model is written with an empty one,
	// which is then given the real size and the companion's name.
	tinygltf::Buffer buffer;
	if (Binary)
		buffer.data.swap(data);
	model.buffers.push_back(buffer);

	tinygltf::TinyGLTF gltf;
	gltf.SetImageWriter(nullptr, nullptr); // the image is embedded or named, never decoded
	std::ostringstream out;
	out.exceptions(std::ios::badbit); // a buffer that cannot grow throws std::bad_alloc, not a cut file
	if (!gltf.WriteGltfSceneToStream(&model, out, !Binary, Binary))
		return "tinygltf wrote no model";

	if (Binary)
	{
		files.push_back(ExportFile{path, out.str()});
		return "";
	}

	nlohmann::json json = nlohmann::json::parse(out.str(), nullptr, false);
	if (json.is_discarded() || !json.contains("buffers") || json["buffers"].size() != 1)
		return "tinygltf wrote no model of one buffer";
	std::string binPath = companionOf(path, ".bin"); // not const: moved into files at the end
	json["buffers"][0]["byteLength"] = data.size();
	json["buffers"][0]["uri"] = uriOf(fileNameOf(binPath));

	files.push_back(ExportFile{path, json.dump(2) + "\n"});
	files.push_back(ExportFile{std::move(binPath), std::string(data.begin(), data.end())});
	files.push_back(ExportFile{companionOf(path, "-atlas.png"), std::move(atlas)});
	return "";
}
