/*
 * Scales the grid's corner heights to 16-bit grey samples and encodes them as a PNG in memory. The
 * lowest and highest corner fix the scale and go into the picture's text, so a reader can turn
 * grey back into height.
 */
#include "CHeightmapWriter.h"

#include "PngEncoder.h"
#include "WorldMesh.h"

#include <cmath>
#include <cstdio>

using namespace irr;

namespace
{

std::string decimal(f32 v)
{
	// Nine significant digits are enough for a float to read back unchanged.
	char text[32];
	std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
	return text;
}

} // end anonymous namespace

bool CHeightmapWriter::writeWorld(const WorldMesh& world, const std::string& path,
	std::vector<ExportFile>& files)
{
	const WorldMesh::CornerGrid grid = world.corners();
	Lowest = 10.f * grid.Lowest;
	Highest = 10.f * grid.Highest;

	PngImage image;
	image.Width = grid.Columns;
	image.Height = grid.Rows;
	image.BitDepth = 16;
	image.Samples.reserve(grid.Heights.size() * 2);
	// a flat world has no range to spread: every pixel is its one height, 0
	const f64 range = static_cast<f64>(grid.Highest) - grid.Lowest;
	for (f32 z : grid.Heights)
	{
		// Adding 0.5 before floor rounds to nearest: height 1 in a range of 0 to 2 gives 32768,
		// stored as bytes 128, 0, since PNG puts the high byte first.
		const f64 level = range > 0 ? std::floor((z - grid.Lowest) / range * 65535.0 + 0.5) : 0.0;
		const u32 sample = static_cast<u32>(level);
		image.Samples.push_back(static_cast<unsigned char>(sample >> 8));
		image.Samples.push_back(static_cast<unsigned char>(sample & 255));
	}
	image.Text.push_back({"Title", world.name() + " heightmap"});
	image.Text.push_back({"Software", "selvarinth-world"});
	image.Text.push_back({"Lowest height", decimal(Lowest)});
	image.Text.push_back({"Highest height", decimal(Highest)});

	ExportFile file;
	file.Path = path;
	if (!encodePng(image, file.Bytes).empty())
		return false;
	files.push_back(std::move(file));
	return true;
}
