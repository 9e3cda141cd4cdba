#include "viewer/SkyCapture.h"

#include "files/FileNames.h"
#include "files/OutputFiles.h"
#include "platform/Window.h"
#include "scene/CRTTSkyBoxSceneNode.h"
#include "scene/CWorldMapSceneNode.h"
#include "viewer/FrameRules.h"
#include "viewer/Screenshot.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <new>

using namespace irr;

namespace
{

// A cube map's faces are a quarter turn wide; the live sky's narrower 0.93
// radians stay its own.
const f32 QuarterTurn = 1.57079632679489662f;

// The camera for each face, in the viewer's axes (the files' +Z is the
// viewer's -Z). The engine's camera draws with screen right = up x forward
// in its left-handed frame, which in the files' right-handed axes is the
// rule's left: the rule's face (SkyForms.cpp) is the drawn picture mirrored
// left to right, as captureSkyFaces reads its rows.
//
//   face  forward  up    drawn right  mirrored right = the rule's (files' axes)
//   +X    +X       +Y    -Z (files +Z)  files -Z
//   -X    -X       +Y    +Z (files -Z)  files +Z
//   +Y    +Y       +Z    -X             +X, up files -Z
//   -Y    -Y       -Z    -X             +X, up files +Z
//   +Z    -Z       +Y    -X             +X
//   -Z    +Z       +Y    +X             -X
// No face looks along its up vector, so the engine never tilts one.
struct FaceCamera
{
	core::vector3df Forward, Up;
};

const FaceCamera FaceCameras[ESF_COUNT] = {
	{core::vector3df(1, 0, 0), core::vector3df(0, 1, 0)},   // +X
	{core::vector3df(-1, 0, 0), core::vector3df(0, 1, 0)},  // -X
	{core::vector3df(0, 1, 0), core::vector3df(0, 0, 1)},   // +Y: up is files' -Z
	{core::vector3df(0, -1, 0), core::vector3df(0, 0, -1)}, // -Y: up is files' +Z
	{core::vector3df(0, 0, -1), core::vector3df(0, 1, 0)},  // +Z of the files
	{core::vector3df(0, 0, 1), core::vector3df(0, 1, 0)}};  // -Z of the files

} // end anonymous namespace

std::string captureSkyFaces(video::IVideoDriver* driver, scene::ISceneManager* smgr, const core::vector3df& point,
	u32 size, scene::ISceneNode* hidden, f32 nearPlane, f32 farPlane, SkyFaces& faces)
{
	const std::string named = std::to_string(size) + "x" + std::to_string(size);
	const core::dimension2d<u32> most = driver->getMaxTextureSize();
	if (size > most.Width || size > most.Height)
		return "cannot capture the sky at " + named + ": the driver draws pictures of at most "
			+ std::to_string(std::min(most.Width, most.Height)) + "x" + std::to_string(std::min(most.Width, most.Height));
	if (!driver->queryFeature(video::EVDF_RENDER_TO_TARGET))
		return "cannot capture the sky: the driver draws into no pictures";
	video::ITexture* target = driver->addRenderTargetTexture(core::dimension2d<u32>(size, size),
		"sky capture", video::ECF_A8R8G8B8);
	if (!target)
		return "cannot capture the sky at " + named + ": the driver has no picture that large to draw into";

	scene::ICameraSceneNode* before = smgr->getActiveCamera();
	scene::ICameraSceneNode* camera = smgr->addCameraSceneNode(0, point, point + core::vector3df(0, 0, 10), -1, false);
	camera->setAspectRatio(1.f);
	camera->setFOV(QuarterTurn);
	camera->setNearValue(nearPlane);
	camera->setFarValue(farPlane);
	smgr->setActiveCamera(camera);
	const bool wasVisible = hidden && hidden->isVisible();
	if (hidden)
		hidden->setVisible(false); // the sky is never drawn into itself

	std::string reason;
	faces.Size = size;
	const size_t row = static_cast<size_t>(size) * 3;
	for (u32 f = 0; f < ESF_COUNT && reason.empty(); ++f)
	{
		if (!driver->setRenderTarget(target, true, true, video::SColor(0, 0, 0, 255)))
		{
			reason = "cannot capture the sky at " + named + ": the driver does not draw into its picture";
			break;
		}
		camera->setUpVector(FaceCameras[f].Up);
		camera->setTarget(point + FaceCameras[f].Forward * 10.f);
		camera->updateAbsolutePosition();
		smgr->drawAll();
		std::vector<unsigned char>& rgb = faces.Rgb[f];
		if (!platform::readDrawnFrame(size, size, rgb, true))
		{
			reason = "cannot capture the sky: the graphics driver gives no picture of it";
			break;
		}
		for (u32 y = 0; y < size; ++y) // mirrored left to right: the rule's right, see above
		{
			unsigned char* p = &rgb[y * row];
			for (u32 l = 0, r = size - 1; l < r; ++l, --r)
				for (u32 k = 0; k < 3; ++k)
					std::swap(p[3 * l + k], p[3 * r + k]);
		}
	}

	if (hidden)
		hidden->setVisible(wasVisible);
	driver->setRenderTarget(0, false, false); // the window's frame as it was
	smgr->setActiveCamera(before);
	camera->remove();
	driver->removeTexture(target);
	return reason;
}

std::string skyCaptureName(u32 seed, const SWorldParameters& parameters, const std::tm& t, unsigned count)
{
	const std::string shot = screenshotName(seed, parameters, t, count); // "selvarinth-seed-...-1.png"
	return "selvarinth-sky-" + shot.substr(11, shot.size() - 11 - 4);
}

std::string skySidecar(const SkyShot& shot, const std::string& prefix)
{
	using nlohmann::json;
	const core::vector3df p = filesAxesOf(shot.Point);
	json files = json::array();
	for (const std::string& name : skyFileNames(prefix))
		if (name != prefix + ".json")
			files.push_back(fileNameOf(name));
	json parameters = json::object();
	for (const SWorldParameterValue& v : changedParameters(shot.Parameters))
		parameters[v.Name] = v.Values.size() == 1 ? json(v.Values[0]) : json(v.Values);
	parameters["size"] = {shot.Parameters.MapWidth, shot.Parameters.MapHeight};
	json world = {{"name", worldName(shot.World)}, {"seed", seedOf(shot.World)}, {"parameters", parameters}};
	if (!shot.World.SeedGiven)
		world["world"] = shot.World.World;
	const u32 n = shot.Size;
	const json j = {
		{"program", "selvarinth"},
		{"world", world},
		{"axes", "right-handed, Y up, 10 units a block, as selvarinth-world's exports: "
			"the viewer's point (X, Y, Z) is (X, Y, -Z) here"},
		{"position", {p.X, p.Y, p.Z}},
		{"viewer position", {shot.Point.X, shot.Point.Y, shot.Point.Z}},
		{"view", viewOption(shot.View)},
		{"camera", {{"position", {shot.View.Position.X, shot.View.Position.Y, shot.View.Position.Z}},
			{"yaw", shot.View.Yaw}, {"pitch", shot.View.Pitch}}},
		{"files", files},
		{"face order", {"+X", "-X", "+Y", "-Y", "+Z", "-Z"}},
		{"orientation", "KTX and Direct3D cube map faces, row 0 at the top: +X right -Z up +Y; "
			"-X right +Z up +Y; +Y right +X up -Z; -Y right +X up +Z; +Z right +X up +Y; "
			"-Z right -X up +Y (looking along +Z, -X is to the left)"},
		{"size", n},
		{"strip", {{"file", fileNameOf(prefix + "-strip.png")}, {"width", 6 * n}, {"height", n}}},
		{"panorama", {{"width", skyPanoramaWidth(n)}, {"height", skyPanoramaHeight(n)},
			{"projection", "equirectangular: +X at the centre, +Z a quarter to the right, -X at both edges, +Y at the top"},
			{"filter", "bilinear across face edges"}}},
		{"colour space", {{"png", "sRGB, 8 bits a channel"},
			{"exr", "linear, decoded from the sRGB faces, 32-bit float R, G, B"},
			{"hdr", "linear, decoded from the sRGB faces, Radiance RGBE"}}},
		{"field of view", "a quarter turn each face (the live sky draws 0.93 radians)"}};
	return j.dump(2) + "\n";
}

std::string skySavedLine(const std::string& prefix)
{
	return "sky saved as " + prefix + "-px.png to -nz.png, -strip.png, "
		+ (skyWritesExr() ? ".exr, " : "") + ".hdr and .json";
}

std::string saveSky(video::IVideoDriver* driver, scene::ISceneManager* smgr, CWorldMapSceneNode& map,
	const SkyShot& shot, const std::string& prefix, const std::tm& localTime, std::string& path)
{
	path = prefix;
	// faces of the largest sizes cost the capture, not the viewer
	try
	{
		SkyFaces faces;
		std::string reason = captureSkyFaces(driver, smgr, shot.Point, shot.Size,
			map.SkyBox, map.SkyCamera->getNearValue(),
			map.SkyCamera->getFarValue(), faces);
		if (!reason.empty())
			return reason;
		if (!prefix.empty())
		{
			bool taken = false;
			return writeSkyFiles(faces, prefix, skySidecar(shot, prefix), false, taken);
		}
		// the names are foreseeable: a set with any name taken is passed over
		for (unsigned count = 1; count <= MaxNewOutputNames; ++count)
		{
			path = skyCaptureName(seedOf(shot.World), shot.Parameters, localTime, count);
			bool taken = false;
			reason = writeSkyFiles(faces, path, skySidecar(shot, path), true, taken);
			if (!taken)
				return reason;
		}
		return "cannot write " + path + ".json: it and the " + std::to_string(MaxNewOutputNames - 1)
			+ " sets before it are taken";
	}
	catch (const std::bad_alloc&)
	{
		return "cannot save the sky at " + std::to_string(shot.Size) + "x" + std::to_string(shot.Size) + ": out of memory";
	}
}
