#include "terrain/TerrainCommand.h"

#include "files/AtomicFiles.h"
#include "world/BlockTypes.h"
#include "terrain/CDescriptorWriteFile.h"
#include "files/FileNames.h"
#include "options/OptionTable.h"
#include "platform/Platform.h"
#include "platform/Printable.h"
#include "terrain/TerrainRasters.h"
#include "terrain/TerrainSurface.h"
#include "options/WorldOptions.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>

using namespace irr;

namespace
{

// "A" or "AxB", read as every size of the programs is; a single number
// stands for both where single is set.
bool readPair(const std::string& text, u32 low, u32 high, bool single, u32& a, u32& b)
{
	unsigned long long first = 0, second = 0;
	if (!parseSizeValue(text, low, high, single, first, second))
		return false;
	a = static_cast<u32>(first);
	b = static_cast<u32>(second);
	return true;
}

std::string decimal(f32 v)
{
	// Nine significant digits are enough to read back the same 32-bit float.
	char text[32];
	std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
	return text;
}

// Standard output as an engine write file; it cannot seek.
class CStdoutWriteFile : public io::IWriteFile
{
public:
	s32 write(const void* buffer, u32 sizeToWrite) override
	{
		// A short count goes back as it is, and a writer that compares it with what it asked for
		// sees the failure.
		const size_t n = std::fwrite(buffer, 1, sizeToWrite, stdout);
		Pos += static_cast<long>(n);
		return static_cast<s32>(n);
	}
	bool seek(long, bool) override { return false; }
	long getPos() const override { return Pos; }
	const io::path& getFileName() const override { return Name; }

private:
	io::path Name = "-";
	long Pos = 0;
};

// One file of the set: where it goes, which pixels it holds, and for a splat
// map which group of four types.
struct PlannedFile
{
	std::string Path;
	RasterRegion Region;
	u32 Column = 0, Row = 0;
	// -1 for heights and types; for splats, group 0 holds types 0 to 3 and group 1 types 4 to 7.
	int Group = -1;
};

std::vector<PlannedFile> planFiles(const TerrainRequest& request)
{
	// Tiles share their border pixels: tile X starts where tile X - 1 ends.
	std::vector<PlannedFile> files;
	const bool tiled = request.TileColumns * request.TileRows > 1;
	const std::string extension = request.Path.substr(request.Path.size() - extensionOf(request.Path).size());
	const u32 w = (request.Width - 1) / request.TileColumns, h = (request.Height - 1) / request.TileRows;
	for (u32 row = 0; row < request.TileRows; ++row)
		for (u32 column = 0; column < request.TileColumns; ++column)
		{
			PlannedFile f;
			f.Column = column;
			f.Row = row;
			f.Region.X = column * w;
			f.Region.Y = row * h;
			f.Region.Width = tiled ? w + 1 : request.Width;
			f.Region.Height = tiled ? h + 1 : request.Height;
			const std::string tile = tiled
				? "_" + std::to_string(column) + "_" + std::to_string(row) : "";
			if (request.Output->Groups == 1)
			{
				f.Path = tiled ? companionOf(request.Path, tile + extension) : request.Path;
				files.push_back(f);
				continue;
			}
			for (int group = 0; group < request.Output->Groups; ++group)
			{
				f.Group = group;
				f.Path = companionOf(request.Path, tile + "-" + std::to_string(group) + extension);
				files.push_back(f);
			}
		}
	return files;
}

// The sampling rule, as the sidecar and the manual page state it.
const char* const SamplingRule =
	"Pixel centres run from the map's first grid corner to its last, edge to edge: pixel i of N "
	"lies at x = -5 + 10 * i * B / (N - 1) world units for a map of B blocks, rows alike along z. "
	"Each sample lies on the mesh triangle it falls in, as the mesh splits its blocks, so a sample "
	"on a corner is that corner's height exactly; a sample on a split's cut takes the block's first "
	"triangle.";

nlohmann::ordered_json extentOf(const TerrainSurface& surface, const TerrainRequest& request,
	const RasterRegion& region)
{
	// world units of the export files: mesh corner (x, y) at (10x, 10y) along X and Z
	const f64 sx = 10.0 * surface.blockColumns() / (request.Width - 1);
	// N pixels have N - 1 intervals between them, so each side must be at least 2, as
	// parseResolution demands.
	const f64 sz = 10.0 * surface.blockRows() / (request.Height - 1);
	nlohmann::ordered_json e;
	// The end is the centre of the region's last pixel, so neighbouring tiles meet exactly. With 4
	// blocks over 5 pixels sx is 10; two tiles of 3 pixels then span -5 to 15 and 15 to 35.
	e["x"] = {-5.0 + sx * region.X, -5.0 + sx * (region.X + region.Width - 1)};
	e["z"] = {-5.0 + sz * region.Y, -5.0 + sz * (region.Y + region.Height - 1)};
	return e;
}

// The middle of an extent, where an engine's terrain node centred on its
// shape goes: (495, 495) for the whole default map.
nlohmann::ordered_json centreOf(const nlohmann::ordered_json& extent)
{
	nlohmann::ordered_json c;
	for (const char* axis : {"x", "z"})
		c[axis] = (extent[axis][0].get<f64>() + extent[axis][1].get<f64>()) / 2.0;
	return c;
}

std::string sidecarText(const TerrainSurface& surface, const TerrainRequest& request,
	const std::vector<PlannedFile>& files, const HeightmapFormat* format,
	const std::vector<unsigned char>& palette)
{
	const TerrainOutput& output = *request.Output;
	nlohmann::ordered_json j;
	j["kind"] = output.Name;
	j["world"] = request.World;
	j["seed"] = request.Seed;
	// only what differs from the defaults, so that their sidecars stay as they were
	const std::vector<SWorldParameterValue> changed = changedParameters(request.Parameters);
	if (!changed.empty())
	{
		nlohmann::ordered_json generation = nlohmann::ordered_json::object();
		for (const SWorldParameterValue& p : changed)
			generation[p.Name] = p.Values.size() == 1 ? nlohmann::ordered_json(p.Values[0])
				: nlohmann::ordered_json(p.Values);
		j["generated with"] = generation;
	}
	j["resolution"] = {request.Width, request.Height};
	j["pixel size"] = {10.0 * surface.blockColumns() / (request.Width - 1),
		10.0 * surface.blockRows() / (request.Height - 1)};
	RasterRegion whole;
	whole.Width = request.Width;
	whole.Height = request.Height;
	j["extent"] = extentOf(surface, request, whole);
	j["centre"] = centreOf(j["extent"]);
	j["axes"] = "world units of the exports (10 a block, Y up): pixel columns along +x, "
		"rows along +z from the top row; the viewer's z is the negative";
	j["sampling"] = SamplingRule;
	j["sea level"] = 0.0;
	output.Sidecar(TerrainFile{surface, request, format, palette, -1}, j);
	nlohmann::ordered_json list = nlohmann::ordered_json::array();
	for (const PlannedFile& f : files)
	{
		nlohmann::ordered_json entry;
		entry["file"] = fileNameOf(f.Path);
		if (f.Group >= 0)
			entry["layers"] = f.Group;
		entry["tile"] = {f.Column, f.Row};
		entry["first pixel"] = {f.Region.X, f.Region.Y};
		entry["size"] = {f.Region.Width, f.Region.Height};
		entry["extent"] = extentOf(surface, request, f.Region);
		entry["centre"] = centreOf(entry["extent"]);
		list.push_back(entry);
	}
	j["files"] = list;
	return j.dump(2) + "\n";
}

std::string writeOne(const TerrainSurface& surface, const TerrainRequest& request,
	const HeightmapFormat* format, const std::vector<unsigned char>& palette, const std::string& title,
	const PlannedFile& file, io::IWriteFile* out)
{
	RasterJob job;
	job.Width = request.Width;
	job.Height = request.Height;
	job.Region = file.Region;
	job.Text.push_back({"Title", title + " " + request.Output->Name});
	job.Text.push_back({"Software", "selvarinth-world"});
	return request.Output->Write(TerrainFile{surface, request, format, palette, file.Group}, job, out);
}

// One file of the set, written by write straight into its temporary, so that
// a large raster never lies whole in memory; "" or the reason. derived: a
// name made from FILE, never written through a link.
std::string writeInto(AtomicFiles& set, const std::string& path, bool derived,
	const std::function<std::string(io::IWriteFile*)>& write)
{
	return set.add(path, [&](int fd) {
		CDescriptorWriteFile out(path.c_str(), fd);
		const std::string reason = write(&out);
		// the system's own words where a write failed, as for any file
		return out.failure() ? std::string(std::strerror(out.failure())) : reason;
	}, derived);
}

// The sidecar of the set written to path: named after the whole file name,
// so that h.png, h.r16 and h.exr each keep their own.
std::string sidecarOf(const std::string& path)
{
	return path + ".json";
}

// The bare file names the sidecar at path lists under "files"; none where it
// is missing, a link, not a regular file, too large for a sidecar, or not
// one this tool could have written.
std::set<std::string> filesListedIn(const std::string& path)
{
	std::set<std::string> names;
	platform::FileStatus st;
	const unsigned long long MaxSidecar = 16u << 20; // a 16 x 16 splat set's is some 200 kB
	if (platform::isSymbolicLink(path) || !platform::statusOf(path, st) || !st.Regular || st.Size > MaxSidecar)
		return names;
	const int fd = platform::openForReading(path.c_str());
	if (fd < 0)
		return names;
	std::string text(static_cast<size_t>(st.Size), '\0');
	const long long got = platform::readFully(fd, &text[0], text.size());
	platform::closeFile(fd);
	if (got < 0)
		return names;
	text.resize(static_cast<size_t>(got));
	const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
	if (!j.is_object() || !j.contains("files") || !j["files"].is_array())
		return names;
	for (const nlohmann::json& entry : j["files"])
		if (entry.is_object() && entry.contains("file") && entry["file"].is_string())
			names.insert(entry["file"].get<std::string>());
	return names;
}

// The files of an earlier set of FILE that this one does not write, removed
// with its commit: only those its sidecar names, and only under names the
// terrain commands give FILE's files in FILE's folder (a sidecar is a file
// anyone may have edited). "" or the reason.
std::string removeOldFiles(AtomicFiles& set, const TerrainRequest& request,
	const std::vector<PlannedFile>& files)
{
	const std::set<std::string> listed = filesListedIn(sidecarOf(request.Path));
	if (listed.empty())
		return "";
	std::set<std::string> written;
	for (const PlannedFile& f : files)
		written.insert(f.Path);
	// every name a set of FILE may hold, by every kind and count of tiles
	TerrainRequest every = request;
	every.Width = every.Height = MaxTiles + 1;
	std::vector<std::string> names;
	std::set<std::pair<int, u32>> sets;
	for (const TerrainOutput& output : terrainOutputs())
		for (u32 tiles : {1u, MaxTiles})
		{
			if (!sets.insert({output.Groups, tiles}).second)
				continue; // the names of a set of as many files a tile are the same names
			every.Output = &output;
			every.TileColumns = every.TileRows = tiles;
			for (const PlannedFile& f : planFiles(every))
				names.push_back(f.Path);
		}
	// FILE itself, the name the user typed, is theirs to remove
	for (const std::string& name : names)
		if (name != request.Path && !written.count(name) && listed.count(fileNameOf(name)))
		{
			const std::string reason = set.remove(name);
			if (!reason.empty())
				return reason;
		}
	return "";
}

// Each output's files and its own sidecar fields.

std::string writeHeights(const TerrainFile& file, RasterJob job, io::IWriteFile* out)
{
	job.Text.push_back({"Lowest height", decimal(10.f * file.Surface.lowest())});
	job.Text.push_back({"Highest height", decimal(10.f * file.Surface.highest())});
	return file.Format->Write(file.Surface, job, out);
}

void heightsSidecar(const TerrainFile& file, nlohmann::ordered_json& j)
{
	j["surface"] = file.Request.Seabed ? "seabed: the ground under the sea and lakes, below the sea level"
		: "drawn: the mesh's surface, the sea and lakes flat at the sea level";
	j["pixels"] = file.Format->Pixels;
	// the same keys for every format, so that one script reads any of them
	j["heights"] = file.Format->Levels
		? "world units: height of 0 + level / 65535 * (height of 65535 - height of 0)"
		: "float, world units as they are; height of 0 and height of 65535 are the heights "
		  "that levels 0 and 65535 of the 16-bit forms stand for";
	j["height of 0"] = 10.f * file.Surface.lowest();
	j["height of 65535"] = 10.f * file.Surface.highest();
	j["lowest height"] = 10.f * file.Surface.lowest();
	j["highest height"] = 10.f * file.Surface.highest();
}

std::string writeTypes(const TerrainFile& file, RasterJob job, io::IWriteFile* out)
{
	return writeTypePng(file.Surface, job, file.Palette, out);
}

void typesSidecar(const TerrainFile& file, nlohmann::ordered_json& j)
{
	j["pixels"] = "8-bit palette index: the block type of the mesh triangle under the pixel";
	nlohmann::ordered_json legend = nlohmann::ordered_json::array();
	for (int t = 0; t < BlockTypeCount; ++t)
	{
		char colour[8];
		std::snprintf(colour, sizeof colour, "#%02x%02x%02x", file.Palette[3 * t], file.Palette[3 * t + 1],
			file.Palette[3 * t + 2]);
		legend.push_back({{"index", t}, {"type", BlockTypes[t].Name}, {"colour", colour}});
	}
	j["legend"] = legend;
}

std::string writeSplats(const TerrainFile& file, RasterJob job, io::IWriteFile* out)
{
	return writeSplatPng(file.Surface, file.Request.Blend, job, file.Group, out);
}

void splatsSidecar(const TerrainFile& file, nlohmann::ordered_json& j)
{
	j["pixels"] = "8-bit weights, the eight of a pixel summing to 255";
	j["blend"] = file.Request.Blend;
	nlohmann::ordered_json layers = nlohmann::ordered_json::array();
	const char* const channels[4] = {"R", "G", "B", "A"};
	for (int group = 0; group < 2; ++group)
	{
		nlohmann::ordered_json g;
		g["files ending in"] = "-" + std::to_string(group) + ".png";
		for (int c = 0; c < 4; ++c)
			g[channels[c]] = BlockTypes[4 * group + c].Name;
		layers.push_back(g);
	}
	j["layers"] = layers;
}

} // end anonymous namespace

const std::vector<TerrainOutput>& terrainOutputs()
{
	static const std::vector<TerrainOutput> outputs = {
		{"heightmap", nullptr, nullptr, 1, true, writeHeights, heightsSidecar},
		{"typemap", ".png", nullptr, 1, false, writeTypes, typesSidecar},
		{"splatmap", ".png", "splatmap writes two files, NAME-0.png and NAME-1.png, not standard output",
			2, false, writeSplats, splatsSidecar},
	};
	return outputs;
}

const TerrainOutput* findTerrainOutput(const std::string& name)
{
	for (const TerrainOutput& output : terrainOutputs())
		if (name == output.Name)
			return &output;
	return nullptr;
}

std::string parseResolution(const std::string& text, u32& width, u32& height)
{
	if (!readPair(text, 2, MaxResolution, true, width, height))
		return "--resolution takes N or WxH, each from 2 to " + std::to_string(MaxResolution)
			+ ", not '" + text + "'";
	return "";
}

std::string parseTiles(const std::string& text, u32& columns, u32& rows)
{
	// A lone number is refused here, unlike for the resolution: tiles need both counts.
	if (!readPair(text, 1, MaxTiles, false, columns, rows))
		return "--tiles takes CxR, each from 1 to " + std::to_string(MaxTiles) + ", not '" + text + "'";
	return "";
}

std::string terrainMisuse(const TerrainRequest& request)
{
	const TerrainOutput& output = *request.Output;
	const std::string command = output.Name;
	const bool toStdout = request.Path == "-";
	// JSON text is Unicode: a byte that is not UTF-8 has no escape there, and
	// any stand-in would name another file
	if (!toStdout && !isUtf8(fileNameOf(request.Path)))
		return command + " names its files in a JSON sidecar, which holds only UTF-8: '"
			+ request.Path + "' has a byte that is not";
	if (!output.Extension && !toStdout)
	{
		const HeightmapFormat* format = findHeightmapFormat(request.Path);
		if (!format)
			return command + " writes " + heightmapExtensions() + ", not '" + request.Path + "'";
		if (format->Refusal && !format->Refusal().empty())
			return format->Refusal();
	}
	if (output.Extension && !toStdout && extensionOf(request.Path) != output.Extension)
		return command + " writes " + output.Extension + (output.StdoutRefusal ? "" : " or -") + ", not '"
			+ request.Path + "'";
	if (output.StdoutRefusal && toStdout)
		return output.StdoutRefusal;
	if (toStdout && request.TileColumns * request.TileRows > 1)
		return "--tiles writes files, not standard output";
	if ((request.Width - 1) % request.TileColumns != 0 || (request.Height - 1) % request.TileRows != 0)
		return "--tiles " + std::to_string(request.TileColumns) + "x" + std::to_string(request.TileRows)
			+ " shares border pixels, so the resolution less one must divide by the tiles: "
			+ std::to_string(request.Width) + "x" + std::to_string(request.Height) + " does not";
	return "";
}

std::string writeTerrain(const WorldMap& node, const std::string& title, video::IImage* atlas,
	const TerrainRequest& request, f32& lowest, f32& highest)
{
	// from the grid and its splits: the surface the mesh would draw, without
	// the mesh's vertices, which a large world could not keep in memory
	TerrainSurface surface;
	const std::string unreadable = surface.read(node, request.Seabed);
	if (!unreadable.empty())
		return "the map cannot be sampled: " + unreadable;
	lowest = 10.f * surface.lowest();
	highest = 10.f * surface.highest();
	const HeightmapFormat* format = !request.Output->Extension
		? findHeightmapFormat(request.Path == "-" ? "-.png" : request.Path) : nullptr;
	const std::vector<unsigned char> palette = tilePalette(atlas);
	const std::vector<PlannedFile> files = planFiles(request);

	if (request.Path == "-")
	{
		CStdoutWriteFile out;
		errno = 0;
		const std::string reason = writeOne(surface, request, format, palette, title,
			files[0], &out);
		if (!reason.empty())
			return std::string("cannot write standard output: ")
				+ (errno ? std::strerror(errno) : reason.c_str());
		return "";
	}

	// every file under a temporary name, renamed into place together; every
	// name but an untiled FILE is made from it
	AtomicFiles set;
	for (const PlannedFile& file : files)
	{
		const std::string reason = writeInto(set, file.Path, file.Path != request.Path,
			[&](io::IWriteFile* out) {
				return writeOne(surface, request, format, palette, title, file, out);
			});
		if (!reason.empty())
			return reason;
	}
	const std::string text = sidecarText(surface, request, files, format, palette);
	std::string reason = writeInto(set, sidecarOf(request.Path), true, [&](io::IWriteFile* out) {
		return out->write(text.data(), static_cast<u32>(text.size())) == static_cast<s32>(text.size())
			? "" : "a write failed";
	});
	if (reason.empty())
		reason = removeOldFiles(set, request, files);
	if (!reason.empty())
		return reason;
	return set.commit();
}
