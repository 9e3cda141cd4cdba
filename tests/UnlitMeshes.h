// Meshes of plain colour for the scenes the drawing tests make: unlit, seen
// from both sides, never culled, so that what a capture shows is their
// colour alone. The callers place their corners in the viewer's frame.

#ifndef SELVARINTH_TESTS_UNLIT_MESHES_H_INCLUDED
#define SELVARINTH_TESTS_UNLIT_MESHES_H_INCLUDED

#include <irrlicht.h>

//! Adds buffer to the scene as a mesh of its own, unlit; takes it over.
inline void addUnlitBuffer(irr::scene::ISceneManager* smgr, irr::scene::SMeshBuffer* buffer)
{
	buffer->Material.Lighting = false;
	buffer->Material.BackfaceCulling = false;
	buffer->recalculateBoundingBox();
	irr::scene::SMesh* mesh = new irr::scene::SMesh;
	mesh->addMeshBuffer(buffer);
	mesh->recalculateBoundingBox();
	buffer->drop();
	smgr->addMeshSceneNode(mesh)->setAutomaticCulling(irr::scene::EAC_OFF);
	mesh->drop();
}

//! A flat square of one colour through its four corners, in order round it.
inline void addUnlitSquare(irr::scene::ISceneManager* smgr, const irr::core::vector3df (&corners)[4],
	const irr::video::SColor& colour)
{
	irr::scene::SMeshBuffer* buffer = new irr::scene::SMeshBuffer;
	for (const irr::core::vector3df& corner : corners)
		buffer->Vertices.push_back(irr::video::S3DVertex(corner, irr::core::vector3df(0, 1, 0), colour,
			irr::core::vector2df(0, 0)));
	for (irr::u16 i : {0, 1, 2, 0, 2, 3})
		buffer->Indices.push_back(i);
	addUnlitBuffer(smgr, buffer);
}

//! A box through its eight corners (corner i at the far side along x for
//! bit 0 of i, along y for bit 1, along z for bit 2), each of its own
//! colour, shading smoothly across its faces.
inline void addUnlitBox(irr::scene::ISceneManager* smgr, const irr::core::vector3df (&corners)[8],
	const irr::video::SColor (&colours)[8])
{
	irr::scene::SMeshBuffer* buffer = new irr::scene::SMeshBuffer;
	for (int i = 0; i < 8; ++i)
		buffer->Vertices.push_back(irr::video::S3DVertex(corners[i], irr::core::vector3df(0, 1, 0), colours[i],
			irr::core::vector2df(0, 0)));
	const irr::u16 quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
	for (const auto& q : quads)
		for (irr::u16 i : {q[0], q[1], q[2], q[0], q[2], q[3]})
			buffer->Indices.push_back(i);
	addUnlitBuffer(smgr, buffer);
}

#endif
