// The heights as OpenEXR: one 32-bit float channel, true heights in world
// units, written through OpenEXR a block of rows at a time.

#include "terrain/TerrainRasters.h"

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfOutputFile.h>

#include <cstdint>
#include <exception>

using namespace irr;

namespace
{

// OpenEXR writes its table of row offsets last, seeking back to it, so the
// file must be one that seeks: a temporary, never standard output.
class WriteFileStream : public Imf::OStream
{
public:
	explicit WriteFileStream(io::IWriteFile* out) : Imf::OStream("heightmap"), Out(out) {}

	void write(const char c[], int n) override
	{
		if (n < 0 || Out->write(c, static_cast<u32>(n)) != n)
			throw std::runtime_error("a write failed");
	}

	uint64_t tellp() override { return static_cast<uint64_t>(Out->getPos()); }

	void seekp(uint64_t pos) override
	{
		if (!Out->seek(static_cast<long>(pos)))
			throw std::runtime_error("a seek failed");
	}

private:
	io::IWriteFile* Out;
};

// A luminance channel: what OpenEXR readers take a one-channel image for.
const char* const Channel = "Y";
const u32 RowsAtOnce = 16; // one block of ZIP compression

} // end anonymous namespace

std::string exrRefusal()
{
	return "";
}

std::string writeHeightExr(const TerrainSurface& surface, const RasterJob& job, io::IWriteFile* out)
{
	try
	{
		Imf::Header header(static_cast<int>(job.Region.Width), static_cast<int>(job.Region.Height));
		header.compression() = Imf::ZIP_COMPRESSION;
		header.channels().insert(Channel, Imf::Channel(Imf::FLOAT));
		WriteFileStream stream(out);
		Imf::OutputFile file(stream, header, 1);

		std::vector<AxisSample> columns(job.Region.Width);
		for (u32 i = 0; i < job.Region.Width; ++i)
			columns[i] = axisSample(job.Region.X + i, job.Width, surface.blockColumns());
		std::vector<float> rows(static_cast<size_t>(job.Region.Width) * RowsAtOnce);
		const size_t stride = sizeof(float) * job.Region.Width;
		for (u32 first = 0; first < job.Region.Height; first += RowsAtOnce)
		{
			const u32 count = std::min(RowsAtOnce, job.Region.Height - first);
			for (u32 r = 0; r < count; ++r)
			{
				const AxisSample y = axisSample(job.Region.Y + first + r, job.Height, surface.blockRows());
				for (u32 i = 0; i < job.Region.Width; ++i)
					rows[r * job.Region.Width + i] = 10.f * surface.height(columns[i], y);
			}
			// OpenEXR addresses row y at base + y * stride: the base is
			// moved back by the rows already written, as its own helpers do
			Imf::FrameBuffer frame;
			const uintptr_t base = reinterpret_cast<uintptr_t>(rows.data()) - first * stride;
			frame.insert(Channel, Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(base), sizeof(float), stride));
			file.setFrameBuffer(frame);
			file.writePixels(static_cast<int>(count));
		}
	}
	catch (const std::exception& e)
	{
		return std::string("OpenEXR: ") + e.what();
	}
	return "";
}
