// Warns about GL renderers that are known to bring this program down now and
// then, through no fault of the calls it makes.

#ifndef SELVARINTH_RENDERER_CHECK_H_INCLUDED
#define SELVARINTH_RENDERER_CHECK_H_INCLUDED

//! The one-line warning for GL_RENDERER renderer and LP_NUM_THREADS (or null), or null.
const char* rendererWarning(const char* renderer, const char* lpNumThreads);

//! Prints rendererWarning for the current GL context on standard error, once.
void warnAboutRenderer();

#endif
