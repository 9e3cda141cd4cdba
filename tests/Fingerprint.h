// FNV-1a fingerprints of a generated world, for the tests that pin worlds.

#ifndef SELVARINTH_FINGERPRINT_H_INCLUDED
#define SELVARINTH_FINGERPRINT_H_INCLUDED

#include "scene/CWorldMapSceneNode.h"

#include <cstddef>
#include <cstdint>

//! The 64-bit FNV-1a offset basis, the fingerprint of nothing.
const std::uint64_t FnvStart = 1469598103934665603ull;

//! h followed by size bytes of data.
inline std::uint64_t fnv(std::uint64_t h, const void* data, std::size_t size)
{
	const unsigned char* p = static_cast<const unsigned char*>(data);
	for (std::size_t i = 0; i < size; ++i)
		h = (h ^ p[i]) * 1099511628211ull;
	return h;
}

//! h followed by every block's height, type and diagonal, in Blocks' order.
inline std::uint64_t blocksFingerprint(std::uint64_t h, const CWorldMapSceneNode& node)
{
	for (irr::u32 i = 0; i < node.World.Blocks.size(); ++i)
	{
		const MapBlock& b = node.World.Blocks[i];
		h = fnv(h, &b.height, sizeof b.height);
		h = fnv(h, &b.type, sizeof b.type);
		h = fnv(h, &b.diagonal, sizeof b.diagonal);
	}
	return h;
}

#endif
