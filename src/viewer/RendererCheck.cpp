#include "viewer/RendererCheck.h"
#include "platform/Platform.h"
#include "platform/ProgramMessage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Mesa's llvmpipe frees a fence while its last rasteriser thread is still
// unlocking it (seen in Mesa 22.3 and 25.0), which corrupts the heap about
// once an hour of drawing. Without rasteriser threads (LP_NUM_THREADS=0) the
// race cannot happen.
const char* rendererWarning(const char* renderer, const char* lpNumThreads)
{
	if (!renderer || !std::strstr(renderer, "llvmpipe"))
		return 0; // a real GPU, or another software renderer
	if (lpNumThreads && std::strcmp(lpNumThreads, "0") == 0)
		return 0; // no rasteriser threads, no race
	return "warning: Mesa's llvmpipe renderer has a thread race that crashes this program "
		"about once an hour; LP_NUM_THREADS=0 avoids it at about half the frame rate";
}

void warnAboutRenderer()
{
	if (const char* warning = rendererWarning(platform::glRenderer(), std::getenv("LP_NUM_THREADS")))
		programMessage(warning);
}
