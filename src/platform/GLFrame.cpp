#include "platform/Window.h"

#include <cstring>

#ifndef APIENTRY
#ifdef _WIN32
#define APIENTRY __stdcall // GL's calling convention on 32-bit Windows
#else
#define APIENTRY
#endif
#endif

namespace
{

// GL's entry points and constants, from the library the engine loaded.
typedef void (APIENTRY* ReadBuffer)(unsigned mode);
typedef void (APIENTRY* PixelStorei)(unsigned name, int value);
typedef void (APIENTRY* ReadPixels)(int x, int y, int width, int height, unsigned format,
	unsigned type, void* pixels);
const unsigned GL_BACK_BUFFER = 0x0405;
const unsigned GL_COLOR_ATTACHMENT_0 = 0x8CE0; // a render target's picture
const unsigned GL_PACK_ALIGNMENT_NAME = 0x0D05;
const unsigned GL_RGB_FORMAT = 0x1907;
const unsigned GL_UNSIGNED_BYTE_TYPE = 0x1401;

template <typename F>
F gl(const char* name)
{
	return reinterpret_cast<F>(platform::glFunction(name));
}

} // end anonymous namespace

namespace platform
{

// The engine's screenshot reads the front buffer, which Mesa's software
// renderer leaves empty: the frame is read from the back buffer before it is
// shown, overlay and all.
bool readDrawnFrame(irr::u32 width, irr::u32 height, std::vector<unsigned char>& rgb, bool fromTarget)
{
	const ReadBuffer readBuffer = gl<ReadBuffer>("glReadBuffer");
	const PixelStorei pixelStorei = gl<PixelStorei>("glPixelStorei");
	const ReadPixels readPixels = gl<ReadPixels>("glReadPixels");
	if (!readBuffer || !pixelStorei || !readPixels || width == 0 || height == 0)
		return false;
	const size_t row = static_cast<size_t>(width) * 3;
	std::vector<unsigned char> bottomUp(row * height);
	readBuffer(fromTarget ? GL_COLOR_ATTACHMENT_0 : GL_BACK_BUFFER);
	pixelStorei(GL_PACK_ALIGNMENT_NAME, 1); // rows packed tight, whatever the width
	readPixels(0, 0, static_cast<int>(width), static_cast<int>(height), GL_RGB_FORMAT,
		GL_UNSIGNED_BYTE_TYPE, bottomUp.data());
	pixelStorei(GL_PACK_ALIGNMENT_NAME, 4); // GL's default, which the engine expects
	// GL counts rows from the bottom
	rgb.resize(bottomUp.size());
	for (irr::u32 y = 0; y < height; ++y)
		std::memcpy(&rgb[row * y], &bottomUp[row * (height - 1 - y)], row);
	return true;
}

} // end namespace platform
