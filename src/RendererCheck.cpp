#include "RendererCheck.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
	// glGetString from the GL library the engine already loaded, so that the
	// viewer needs no GL headers or library of its own
	typedef const unsigned char* (*GetString)(unsigned int);
	const GetString getString = reinterpret_cast<GetString>(dlsym(RTLD_DEFAULT, "glGetString"));
	const unsigned int GL_RENDERER_NAME = 0x1F01; // GL_RENDERER
	const char* renderer = getString ? reinterpret_cast<const char*>(getString(GL_RENDERER_NAME)) : 0;
	if (const char* warning = rendererWarning(renderer, std::getenv("LP_NUM_THREADS")))
		std::fprintf(stderr, "selvarinth: %s\n", warning);
}
