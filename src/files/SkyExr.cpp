// The sky's panorama as OpenEXR: float R, G and B in linear light, written
// through OpenEXR a block of rows at a time.

#include "files/SkyForms.h"

#include "platform/Platform.h"

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfStandardAttributes.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace
{

// OpenEXR writes its table of row offsets last, seeking back to it: the
// file is the set's temporary, which seeks.
class DescriptorStream : public Imf::OStream
{
public:
	explicit DescriptorStream(int fd) : Imf::OStream("sky"), Fd(fd) {}

	void write(const char c[], int n) override
	{
		if (n < 0 || !platform::writeFully(Fd, c, static_cast<size_t>(n)))
			throw std::runtime_error(std::strerror(errno));
		Position += static_cast<uint64_t>(n);
	}

	uint64_t tellp() override { return Position; }

	void seekp(uint64_t pos) override
	{
		if (!platform::seekFile(Fd, static_cast<long long>(pos)))
			throw std::runtime_error(std::strerror(errno));
		Position = pos;
	}

private:
	int Fd;
	uint64_t Position = 0;
};

const unsigned RowsAtOnce = 16; // one block of ZIP compression

} // end anonymous namespace

bool skyWritesExr()
{
	return true;
}

std::string writeSkyExr(const SkyFaces& faces, int fd)
{
	const unsigned width = skyPanoramaWidth(faces.Size), height = skyPanoramaHeight(faces.Size);
	try
	{
		Imf::Header header(static_cast<int>(width), static_cast<int>(height));
		header.compression() = Imf::ZIP_COMPRESSION;
		for (const char* channel : {"R", "G", "B"})
			header.channels().insert(channel, Imf::Channel(Imf::FLOAT));
		Imf::addComments(header, "the sky around selvarinth's camera: linear RGB, +X at the centre, +Y at the top");
		DescriptorStream stream(fd);
		Imf::OutputFile file(stream, header, 1);
		std::vector<float> rows(static_cast<size_t>(width) * 3 * RowsAtOnce);
		const size_t stride = sizeof(float) * 3 * width;
		for (unsigned first = 0; first < height; first += RowsAtOnce)
		{
			const unsigned count = std::min(RowsAtOnce, height - first);
			for (unsigned r = 0; r < count; ++r)
				skyPanoramaRow(faces, width, height, first + r, &rows[static_cast<size_t>(r) * width * 3]);
			// OpenEXR addresses row y at base + y * stride: the base is moved
			// back by the rows already written
			const uintptr_t base = reinterpret_cast<uintptr_t>(rows.data()) - first * stride;
			Imf::FrameBuffer frame;
			for (unsigned k = 0; k < 3; ++k)
				frame.insert(k == 0 ? "R" : k == 1 ? "G" : "B",
					Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(base + k * sizeof(float)), 3 * sizeof(float), stride));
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
