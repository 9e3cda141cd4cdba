// What a world is generated with besides its seed.

#ifndef SELVARINTH_S_WORLD_PARAMETERS_H_INCLUDED
#define SELVARINTH_S_WORLD_PARAMETERS_H_INCLUDED

#include <irrTypes.h>

//! What a world is generated with besides its seed; the defaults give the worlds of every earlier release.
struct SWorldParameters
{
	irr::s32 MapWidth = 100;    //!< columns of the grid
	irr::s32 MapHeight = 100;   //!< rows of the grid
	irr::s32 SeedCount = 130;   //!< height seeds of the first seeding; the second has a tenth
	irr::s32 SmoothPasses = 4;  //!< smoothing passes between the two seedings
	irr::s32 SmoothRadius = 4;  //!< half-width of the smoothing box
	irr::s32 ShoreRadius = 1;   //!< half-width of the square in which water makes plain land shore
	bool ScanOrderSmoothing = false; //!< smooth on one core in scan order, the reference the wavefront equals
	irr::u32 Threads = 0;       //!< cores the steps share, 0 for defaultWorkers(); 1 with scan order is the sequential reference
	irr::s32 SmoothPath = 0;    //!< the E_SMOOTH_PATH (WavefrontSmooth.h) the wavefront's sums use; 0, the best one
	bool BuildVertexArrays = true; //!< build the mesh's vertex arrays; without them every block's split is still decided
};

#endif
