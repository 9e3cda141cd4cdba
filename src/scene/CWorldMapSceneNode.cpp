#include "scene/CWorldMapSceneNode.h"
#include "scene/AtlasFile.h"
#include "scene/CRTTSkyBoxSceneNode.h"
#include "world/WorldRun.h"
#include "world/WorldRandom.h"

#include <cstdio>
#include <string>

using namespace irr;

// The constructor generates, so the parameters come with it; nothing changes
// them afterwards, and a further generation on the node keeps them.
// The node's world draws from the process-wide generator, which
// generateMap seeds from j as srand would be.
CWorldMapSceneNode::CWorldMapSceneNode(scene::ISceneManager* mgr, const SWorldParameters& parameters, bool generate)
	: scene::ISceneNode(mgr->getRootSceneNode(), mgr, -1),
	World(parameters, &worldGenerator()), SkyCamera(0), Camera(0), SkyBox(0), Generated(false),
	DrawnPieces(0), CoarseBelowPixels(0.f), DrawnCoarse(0), GroupBelowPixels(0.f), DrawnGroups(0)
{
	// The base made the root hold this node. Should the rest fail (out of
	// memory), the node leaves the root before C++ frees it, so the scene
	// never keeps a pointer to freed memory; the cameras and the skybox made
	// so far are the scene's own and stay sound.
	try
	{
		build(generate);
	}
	catch (...)
	{
		remove();
		throw;
	}
}

void CWorldMapSceneNode::build(bool generate)
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();

	Material.Lighting = false;

	// The engine's loader trusts the size a PNG claims and blocks on a pipe:
	// it decodes only bytes checked first, and a file refused leaves the map
	// untextured, as a missing one does.
	{
		// the atlas has no use for mip-maps; later textures are created as before
		const bool mipMaps = driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
		driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
		Material.setTexture(0, loadAtlasTexture(driver, SceneManager->getFileSystem(),
			AtlasFileName, AtlasRefusal));
		driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
	}

	if (generate)
		generateMap();

	SkyTextures.set_used(6);
	for (u32 i = 0; i < 6; ++i)
		SkyTextures[i] = driver->addRenderTargetTexture(core::dimension2d<u32>(512, 512));

	SkyBox = new scene::CRTTSkyBoxSceneNode(SkyTextures[0], SkyTextures[1],
		SkyTextures[2], SkyTextures[3], SkyTextures[4], SkyTextures[5],
		SceneManager->getRootSceneNode(), SceneManager, 0);
	SkyBox->drop(); // the root keeps it; SkyBox only points to it

	SkyCamera = SceneManager->addCameraSceneNode(0, core::vector3df(0, 0, 0),
		core::vector3df(0, 0, 100), -1);
	Camera = SceneManager->addCameraSceneNodeFPS(0, 100.0f, 0.5f, -1, 0, 0, false);

	SkyCamera->setAspectRatio(1.0f);
	SkyCamera->setFOV(0.93f);

	renderToSkybox(core::vector3df(1000, 1000, 1000));
}

CWorldMapSceneNode::~CWorldMapSceneNode()
{
	// the textures belong to the driver, the cameras and the skybox to the
	// scene; the driver lets go of its copies of the coarse levels
	Detail.reset(SceneManager->getVideoDriver(), 0);
}

void CWorldMapSceneNode::OnRegisterSceneNode()
{
	if (Generated && World.Parameters.BuildVertexArrays) // a grid generated without its mesh has nothing to draw
		SceneManager->registerNodeForRendering(this, scene::ESNRP_AUTOMATIC);

	ISceneNode::OnRegisterSceneNode();
}

void CWorldMapSceneNode::render()
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();

	driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
	driver->setMaterial(Material);
	const core::array<MapPiece>& pieces = World.Pieces;
	if (pieces.empty())
	{
		driver->drawIndexedTriangleList(World.Vertices.const_pointer(), World.Vertices.size(),
			World.Indices.const_pointer(), World.Parameters.MapWidth * World.Parameters.MapHeight * 2);
		DrawnPieces = 1;
		DrawnCoarse = DrawnGroups = 0;
		return;
	}

	// each piece whose box may reach into the active camera's view: the
	// user's, or the sky camera's for each face of a capture; those it sees
	// only a few pixels a block from a coarse level, after the others
	// (MapDetail.cpp)
	const scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
	const MapPieceCulling view(camera, AbsoluteTransformation);
	const MapDetailChoice detail(camera, AbsoluteTransformation, driver->getCurrentRenderTargetSize(), CoarseBelowPixels);

	// a group of pieces whose blocks the view sees at most GroupBelowPixels
	// wide, its ground within the error its coarsest level allows, in one
	// draw (MapDetail.cpp), after every piece drawn on its own
	const u32 groups = GroupBelowPixels > 0.f && CoarseBelowPixels > 0.f ? Detail.groups(*this) : 0;
	const MapDetailChoice far(camera, AbsoluteTransformation, driver->getCurrentRenderTargetSize(),
		core::min_(GroupBelowPixels, CoarseBelowPixels));
	WholeGroups.assign(groups, 0);
	for (u32 g = 0; g < groups; ++g)
	{
		const MapPiece& group = Detail.groupPiece(g);
		WholeGroups[g] = Detail.groupSize(g) > 1 && !view.outside(group.Box) && far.coarse(group.Box)
			&& detail.levelOf(group.Box, Detail.groupError(*this, g, driver)) == MapDetailLevels;
	}

	DrawnPieces = DrawnCoarse = DrawnGroups = 0;
	for (u32 pass = 0; pass < 2; ++pass)
		for (u32 p = 0; p < pieces.size(); ++p)
		{
			const MapPiece& piece = pieces[p];
			if ((groups && WholeGroups[Detail.groupOfPiece(p)]) || view.outside(piece.Box))
				continue;
			const u32 level = detail.coarse(piece.Box)
				? detail.levelOf(piece.Box, Detail.of(*this, p, driver).Error) : 0;
			if ((level != 0) != (pass == 1))
				continue;
			++DrawnPieces;
			if (level)
			{
				Detail.draw(*this, p, level, driver);
				++DrawnCoarse;
			}
			else
				driver->drawIndexedTriangleList(piece.Vertices.const_pointer(), piece.Vertices.size(),
					piece.Indices.const_pointer(), piece.Indices.size() / 3);
		}
	for (u32 g = 0; g < groups; ++g)
		if (WholeGroups[g])
		{
			Detail.drawGroup(*this, g, driver);
			++DrawnGroups;
			DrawnPieces += Detail.groupSize(g); // drawn coarse, as one
			DrawnCoarse += Detail.groupSize(g);
		}
}

const core::aabbox3d<f32>& CWorldMapSceneNode::getBoundingBox() const
{
	return World.Box;
}

MapBlock& CWorldMapSceneNode::getMapBlock(s32 x, s32 y)
{
	return World.getMapBlock(x, y);
}

MapBlock& CWorldMapSceneNode::getMapBlock(f32 x, f32 y)
{
	return World.getMapBlock(x, y);
}

void CWorldMapSceneNode::generateMap()
{
	j = static_cast<s32>(static_cast<u32>(j) + 7u); // past INT_MAX it wraps, never overflows
	World.generate(static_cast<u32>(j), [](u32 ice) {
		printf("there are %d ice blocks\n", static_cast<int>(ice));
		fflush(stdout); // a pipe or a file would hold it until exit, and lose it to a kill
	});
	if (World.Parameters.BuildVertexArrays) // the coarse levels are built from the new pieces when drawn
		Detail.reset(SceneManager->getVideoDriver(), World.Pieces.size());
	Generated = true;
}

void CWorldMapSceneNode::takeWorld(WorldMap& world)
{
	// Parameters, the piece side and the draw limit are the node's; the rest is the world.
	World.Blocks.swap(world.Blocks);
	World.Vertices.swap(world.Vertices);
	World.Indices.swap(world.Indices);
	World.Pieces.swap(world.Pieces);
	World.PieceRuns.swap(world.PieceRuns);
	core::swap(World.Box, world.Box);
	core::swap(World.Seed, world.Seed);
	World.random() = world.random(); // the generator goes on as after a generation here
	j = static_cast<s32>(World.Seed);
	if (World.Parameters.BuildVertexArrays) // the coarse levels are built from the new pieces when drawn
		Detail.reset(SceneManager->getVideoDriver(), World.Pieces.size());
	Generated = true;
}

// The steps of a generation, one at a time, on the node's world.

void CWorldMapSceneNode::addSeeds(s32 count, s32 spanX, s32 marginX, s32 spanY, s32 marginY)
{
	World.addSeeds(count, spanX, marginX, spanY, marginY);
}

void CWorldMapSceneNode::smooth(s32 passes)
{
	World.smooth(passes);
}

void CWorldMapSceneNode::classifyBlocks(core::array<core::vector2df>& ice)
{
	World.classifyBlocks(ice);
}

void CWorldMapSceneNode::addShore()
{
	World.addShore();
}

void CWorldMapSceneNode::addRiver(core::vector2df start)
{
	World.addRiver(start);
}

void CWorldMapSceneNode::addRegion(s32 type)
{
	World.addRegion(type);
}

f32 CWorldMapSceneNode::cornerMean(s32 x, s32 y, u32 corner) const
{
	return World.cornerMean(x, y, corner);
}

f32 CWorldMapSceneNode::drawnCornerHeight(s32 x, s32 y, u32 corner) const
{
	return World.drawnCornerHeight(x, y, corner);
}

void CWorldMapSceneNode::tileTypes(s32 x, s32 y, s32 types[2]) const
{
	World.tileTypes(x, y, types);
}

u32 CWorldMapSceneNode::decideSplits()
{
	return World.decideSplits();
}

void CWorldMapSceneNode::buildMesh()
{
	World.buildMesh();
	Detail.reset(SceneManager->getVideoDriver(), World.Pieces.size()); // built from the new pieces when drawn
}

void CWorldMapSceneNode::renderToSkybox(core::vector3df pos)
{
	// the look-at offset of each sky texture, by index
	static const core::vector3df directions[6] = {
		core::vector3df(0, 10, 0), core::vector3df(0, -10, 0),
		core::vector3df(10, 0, 0), core::vector3df(-10, 0, 0),
		core::vector3df(0, 0, -10), core::vector3df(0, 0, 10) };

	SceneManager->setActiveCamera(SkyCamera);
	SkyBox->setVisible(false); // never draw the sky into itself
	SkyCamera->setPosition(pos);

	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	for (u32 i = 0; i < 6; ++i)
	{
		driver->setRenderTarget(SkyTextures[i], true, true, video::SColor(0, 0, 0, 255));
		SkyCamera->setTarget(pos + directions[i]);
		SkyCamera->updateAbsolutePosition();
		SceneManager->drawAll();
	}

	SkyBox->setVisible(true);
	driver->setRenderTarget(0, true, true, video::SColor(0));
	SceneManager->setActiveCamera(Camera);
}
