// Which GL renderers the viewer warns about at start.

#include "viewer/RendererCheck.h"

#include <gtest/gtest.h>

#include <string>

TEST(RendererWarning, OnlyLlvmpipeWithRasteriserThreads)
{
	const struct { const char* renderer; const char* threads; bool warns; } cases[] = {
		{ "llvmpipe (LLVM 15.0.6, 256 bits)", nullptr, true }, // Debian 12's Mesa
		{ "llvmpipe (LLVM 19.1.7, 256 bits)", "8", true },
		{ "llvmpipe (LLVM 15.0.6, 256 bits)", "1", true }, // one thread still races the main one
		{ "llvmpipe (LLVM 15.0.6, 256 bits)", "", true },
		{ "llvmpipe (LLVM 15.0.6, 256 bits)", "0", false },
		{ "softpipe", nullptr, false },
		{ "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", nullptr, false },
		{ "NVIDIA GeForce GTX 1060/PCIe/SSE2", "0", false },
		{ nullptr, nullptr, false }, // no GL context
	};
	for (const auto& c : cases)
	{
		const char* warning = rendererWarning(c.renderer, c.threads);
		EXPECT_EQ(warning != nullptr, c.warns)
			<< (c.renderer ? c.renderer : "(none)") << ", LP_NUM_THREADS=" << (c.threads ? c.threads : "(unset)");
		if (warning)
		{
			EXPECT_NE(std::string(warning).find("LP_NUM_THREADS=0"), std::string::npos) << "the warning names the way out";
		}
	}
}
