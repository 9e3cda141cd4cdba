// Warns about GL renderers that are known to bring this program down now and
// then, through no fault of the calls it makes.

#ifndef SELVARINTH_RENDERER_CHECK_H_INCLUDED
#define SELVARINTH_RENDERER_CHECK_H_INCLUDED

//! The one-line warning for a renderer, or null when there is nothing to say.
/** Mesa's llvmpipe frees a fence while its last rasteriser thread is still
unlocking it (seen in Mesa 22.3 and 25.0), which corrupts the heap about
once an hour of drawing. Without rasteriser threads (LP_NUM_THREADS=0) the
race cannot happen. renderer is GL_RENDERER, lpNumThreads the environment
variable or null. */
const char* rendererWarning(const char* renderer, const char* lpNumThreads);

//! Prints rendererWarning for the current GL context on standard error, once.
void warnAboutRenderer();

#endif
