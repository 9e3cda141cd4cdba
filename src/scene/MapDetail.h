// Coarse levels of the map's pieces, drawn in place of the full mesh where a
// camera sees a piece's blocks only a few pixels wide.

#ifndef SELVARINTH_MAP_DETAIL_H_INCLUDED
#define SELVARINTH_MAP_DETAIL_H_INCLUDED

#include <irrlicht.h>

#include "world/MapPieces.h"

class CWorldMapSceneNode;
class WorldMap;

//! Coarse levels a piece has: level L lays one quad on 2^L x 2^L blocks.
const irr::u32 MapDetailLevels = 5;

//! Most a coarse level's ground may lie off the full mesh's on screen, in pixels.
const irr::f32 MapDetailErrorPixels = 2.f;

//! One piece's coarse levels and the picture of its blocks they all show.
struct MapPieceDetail
{
	irr::scene::SMeshBuffer* Levels[MapDetailLevels] = {}; //!< level L at L - 1; none until built
	irr::f32 Error[MapDetailLevels] = {};                 //!< the most level L's ground lies off the full mesh's, in grid units
	irr::video::IImage* Picture = nullptr;                //!< a texel a block: its tiles' mean colour in its shade
	irr::video::ITexture* Texture = nullptr;              //!< Picture on the driver, made when first drawn
};

//! Pieces along a group's side: seen from far enough, a group of pieces is
//! drawn as one, in one draw with one texture, from a coarse grid of its own.
const irr::u32 MapGroupSide = 8;

//! Builds piece p of world's coarse levels, their errors and picture; the caller drops them (MapDetail does).
MapPieceDetail buildMapPieceDetail(const WorldMap& world, irr::u32 p,
	const irr::video::IImage* atlas, irr::video::IVideoDriver* driver);

//! Piece p of world's picture from the atlas (none: white tiles); the caller drops it.
irr::video::IImage* buildMapPiecePicture(const WorldMap& world, irr::u32 p,
	const irr::video::IImage* atlas, irr::video::IVideoDriver* driver);

//! The coarse levels of a mesh in pieces, each piece's built the first time one of them is drawn.
class MapDetail
{
public:
	//! Holds no level yet.
	MapDetail();
	//! Drops every level and picture; the driver must have let go of their copies first (reset).
	~MapDetail();
	//! Not copyable: it owns its buffers.
	MapDetail(const MapDetail&) = delete;
	//! Not assignable, for the same reason.
	MapDetail& operator=(const MapDetail&) = delete;

	//! Forgets every level (and driver's copies, if given) and makes room for pieces pieces.
	void reset(irr::video::IVideoDriver* driver, irr::u32 pieces);
	//! Piece p of node's coarse levels and picture, built now if they are not yet.
	const MapPieceDetail& of(const CWorldMapSceneNode& node, irr::u32 p, irr::video::IVideoDriver* driver);
	//! Draws level (1 to MapDetailLevels) of piece p of node: node's material, the piece's picture its texture.
	void draw(const CWorldMapSceneNode& node, irr::u32 p, irr::u32 level, irr::video::IVideoDriver* driver);
	//! Bytes of vertices, indices and pictures of every piece built so far.
	irr::u64 bytes() const;
	//! Pieces built so far.
	irr::u32 built() const;

	//! Groups of MapGroupSide x MapGroupSide pieces over node's pieces, laid out on the first call after reset.
	irr::u32 groups(const CWorldMapSceneNode& node);
	//! The group piece p is in; groups must have been called.
	irr::u32 groupOfPiece(irr::u32 p) const { return PieceGroups[p]; }
	//! Group g's blocks and box, in grid units, as a piece without vertices.
	const MapPiece& groupPiece(irr::u32 g) const { return GroupPieces[g]; }
	//! Pieces group g holds.
	irr::u32 groupSize(irr::u32 g) const { return GroupCounts[g]; }
	//! Group g's coarsest level's errors: only the coarsest is its own, the finer ones are 0.
	const irr::f32* groupError(const CWorldMapSceneNode& node, irr::u32 g, irr::video::IVideoDriver* driver);
	//! Draws group g whole at the coarsest level: node's material, the group's picture its texture.
	void drawGroup(const CWorldMapSceneNode& node, irr::u32 g, irr::video::IVideoDriver* driver);

private:
	//! Reads the node's atlas, once, and again when the node has another (its pictures forgotten).
	void readAtlas(const CWorldMapSceneNode& node, irr::video::IVideoDriver* driver);
	//! Drops every picture and the atlas read, to be read again.
	void forgetPictures(irr::video::IVideoDriver* driver);

	//! Draws buffer with node's material and texture in layer 0, unfiltered.
	//! With part, the texture's coordinates through it (a piece's part of its group's picture).
	void drawWith(const CWorldMapSceneNode& node, irr::video::ITexture* texture, irr::scene::IMeshBuffer* buffer,
		irr::video::IVideoDriver* driver, const irr::core::matrix4* part);
	//! Group g's picture on the driver, made when first needed.
	irr::video::ITexture* groupTexture(const CWorldMapSceneNode& node, irr::u32 g, irr::video::IVideoDriver* driver);

	irr::core::array<MapPieceDetail> Pieces; //!< piece p's at p; no levels until built
	irr::core::array<MapPiece> GroupPieces;  //!< group g's blocks and box at g; none until groups lays them out
	irr::core::array<MapPieceDetail> Groups; //!< group g's coarsest level (at MapDetailLevels - 1) and picture
	irr::core::array<irr::u32> GroupCounts;  //!< pieces in group g
	irr::core::array<irr::u32> PieceGroups;  //!< piece p's group at p
	irr::video::IImage* Atlas;               //!< the atlas as the node's texture holds it, read once
	irr::video::ITexture* AtlasTexture;      //!< the texture Atlas was read from; another one is read again
	bool AtlasRead;
	irr::video::SMaterial Material;          //!< the node's as last drawn, with a piece's picture in layer 0
};

//! Which level a camera draws each piece at: full where blocks look wide, else the coarsest close enough.
class MapDetailChoice
{
public:
	//! For camera drawing into target, the node placed by transformation; pixels 0 draws every piece in full.
	MapDetailChoice(const irr::scene::ICameraSceneNode* camera, const irr::core::matrix4& transformation,
		const irr::core::dimension2d<irr::u32>& target, irr::f32 pixels);
	//! Whether a piece with box in the node's space is seen with blocks at most the pixels wide.
	bool coarse(const irr::core::aabbox3d<irr::f32>& box) const;
	//! The coarsest level, 0 (full) to MapDetailLevels, whose error for a piece with box stays within MapDetailErrorPixels.
	irr::u32 levelOf(const irr::core::aabbox3d<irr::f32>& box, const irr::f32 error[MapDetailLevels]) const;

private:
	//! Pixels one grid unit spans at the box's nearest point; NaN where that is unknown.
	irr::f32 unitPixels(const irr::core::aabbox3d<irr::f32>& box) const;

	irr::core::matrix4 Transformation;
	irr::core::vector3df Eye;
	irr::f32 UnitFocal; //!< pixels a grid unit spans one world unit away
	irr::f32 Pixels;
};

#endif
