/*
 * Matches the GL renderer's name and one environment variable against a known bad pairing, and
 * prints a warning only on a match.
 */
#include "RendererCheck.h"
#include "Platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* rendererWarning(const char* renderer, const char* lpNumThreads)
{
	if (!renderer || !std::strstr(renderer, "llvmpipe"))
		return 0; // a real GPU, or another software renderer
	// Only the exact text "0" counts; unset, "00" or "4" still warns.
	if (lpNumThreads && std::strcmp(lpNumThreads, "0") == 0)
		return 0; // no rasteriser threads, no race
	return "warning: Mesa's llvmpipe renderer has a thread race that crashes this program "
		"about once an hour; LP_NUM_THREADS=0 avoids it at about half the frame rate";
}

void warnAboutRenderer()
{
	if (const char* warning = rendererWarning(platform::glRenderer(), std::getenv("LP_NUM_THREADS")))
		std::fprintf(stderr, "selvarinth: %s\n", warning);
}
