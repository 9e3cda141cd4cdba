// BlockTypes: the names users read for the block types, by code.

#ifndef SELVARINTH_BLOCK_TYPES_H_INCLUDED
#define SELVARINTH_BLOCK_TYPES_H_INCLUDED

//! Type 3 is the forest band, type 4 the steppe band, as the atlas paints them.
const char* const BlockTypeNames[8] = {
	"water", "shore", "plain", "forest", "steppe", "hills", "mountain", "ice"};

#endif
