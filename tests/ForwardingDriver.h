// A video driver that hands every call on to another one, for tests that
// watch what the scene nodes ask of the null driver. The null driver forgets
// transforms, so this keeps them; subclasses override what they watch.

#ifndef SELVARINTH_FORWARDING_DRIVER_H_INCLUDED
#define SELVARINTH_FORWARDING_DRIVER_H_INCLUDED

#include <irrlicht.h>

#include <ostream>

// The engine's own factory for a scene manager on a driver of our choosing.
// No public header declares it, but the library exports it.
namespace irr
{
namespace scene
{
	// Puts a pass-through driver between a scene manager and a real video driver, so calls made by
	// scene code can be recorded or counted on the way. A ForwardingDriver wraps the real driver,
	// goes to createSceneManager in its place and repeats calls on the real one, which keeps the
	// textures, materials, lights and counters. Two things differ: transforms are answered from a
	// copy held here, and two createImage overloads return null. The factory is declared by hand,
	// so its namespace and parameter types must match the library's or the program does not link.
	// GoogleTest finds PrintTo by argument-dependent lookup, hence its place in irr::core.
	ISceneManager* createSceneManager(video::IVideoDriver* driver, io::IFileSystem* fs,
		gui::ICursorControl* cursorControl, gui::IGUIEnvironment* gui);
} // end namespace scene

namespace core
{
	// readable failures for positions and look-at points
	inline void PrintTo(const vector3df& v, std::ostream* os)
	{
		*os << '(' << v.X << ", " << v.Y << ", " << v.Z << ')';
	}
} // end namespace core
} // end namespace irr

namespace testing_support
{

using namespace irr;

// Subclasses override just the calls they watch and normally call the version here afterwards, so
// that the real driver stays in step. Calls that the real driver makes on itself stay inside it
// and do not come back through this object: an override of drawVertexPrimitiveList misses geometry
// that arrives by drawMeshBuffer, even if the real driver turns the one into the other. The
// interface's pure virtual methods need a body here, or the class would be abstract and could not
// be created.
class ForwardingDriver : public video::IVideoDriver
{
public:
	// Takes a reference of its own, so the caller keeps its reference and may drop it while the
	// wrapper lives on. real must not be null, since it is used at once.
	explicit ForwardingDriver(video::IVideoDriver* real) : N(real) { N->grab(); }
	// Gives back the reference taken in the constructor; if it was the last one, the real driver
	// is deleted here.
	~ForwardingDriver() override { N->drop(); }

	// Stores the matrix before passing it on, which makes getTransform work over a driver that
	// forgets it. An override has to call this version or fill Transforms itself; calling
	// N->setTransform alone would leave getTransform with the previous matrix. s is used as an
	// index unchecked, so it must be below ETS_COUNT.
	void setTransform(video::E_TRANSFORMATION_STATE s, const core::matrix4& m) override { Transforms[s] = m; N->setTransform(s, m); }
	// Answers from the stored copies without asking N. The result refers to the array element, so
	// a later setTransform for the same state changes what the caller sees; copy the matrix to
	// compare before and after. A transform set directly on the real driver, past this object,
	// does not show up here.
	const core::matrix4& getTransform(video::E_TRANSFORMATION_STATE s) const override { return Transforms[s]; }
	// The overrides here declare no default arguments. Defaults come from the static type, so
	// calls through an IVideoDriver pointer can still leave arguments out, while calls through a
	// ForwardingDriver must give them in full.
	bool beginScene(bool b, bool z, video::SColor c, const video::SExposedVideoData& d, core::rect<s32>* r) override { return N->beginScene(b, z, c, d, r); }
	bool endScene() override { return N->endScene(); }
	bool queryFeature(video::E_VIDEO_DRIVER_FEATURE f) const override { return N->queryFeature(f); }
	void disableFeature(video::E_VIDEO_DRIVER_FEATURE f, bool on) override { N->disableFeature(f, on); }
	const io::IAttributes& getDriverAttributes() const override { return N->getDriverAttributes(); }
	bool checkDriverReset() override { return N->checkDriverReset(); }
	u32 getImageLoaderCount() const override { return N->getImageLoaderCount(); }
	video::IImageLoader* getImageLoader(u32 n) override { return N->getImageLoader(n); }
	u32 getImageWriterCount() const override { return N->getImageWriterCount(); }
	video::IImageWriter* getImageWriter(u32 n) override { return N->getImageWriter(n); }
	// The material is not kept here, unlike a transform. A test that wants to know which material
	// a draw used has to override this, remember the last one and pair it with the next draw call.
	void setMaterial(const video::SMaterial& m) override { N->setMaterial(m); }
	// Textures live in the real driver's cache, so one loaded through the wrapper is the same
	// object that findTexture gives on either driver. The pointer passes through with its
	// reference count untouched: by the engine's convention the caller does not drop what a get or
	// add method returns, unlike the result of a create method.
	video::ITexture* getTexture(const io::path& name) override { return N->getTexture(name); }
	video::ITexture* getTexture(io::IReadFile* file) override { return N->getTexture(file); }
	video::ITexture* getTextureByIndex(u32 i) override { return N->getTextureByIndex(i); }
	u32 getTextureCount() const override { return N->getTextureCount(); }
	void renameTexture(video::ITexture* t, const io::path& name) override { N->renameTexture(t, name); }
	video::ITexture* addTexture(const core::dimension2d<u32>& size, const io::path& name, video::ECOLOR_FORMAT f) override { return N->addTexture(size, name, f); }
	video::ITexture* addTexture(const io::path& name, video::IImage* image, void* mipMaps) override { return N->addTexture(name, image, mipMaps); }
	video::ITexture* addRenderTargetTexture(const core::dimension2d<u32>& size, const io::path& name, const video::ECOLOR_FORMAT f) override { return N->addRenderTargetTexture(size, name, f); }
	void removeTexture(video::ITexture* t) override { N->removeTexture(t); }
	void removeAllTextures() override { N->removeAllTextures(); }
	void removeHardwareBuffer(const scene::IMeshBuffer* mb) override { N->removeHardwareBuffer(mb); }
	void removeAllHardwareBuffers() override { N->removeAllHardwareBuffers(); }
	void addOcclusionQuery(scene::ISceneNode* node, const scene::IMesh* mesh) override { N->addOcclusionQuery(node, mesh); }
	void removeOcclusionQuery(scene::ISceneNode* node) override { N->removeOcclusionQuery(node); }
	void removeAllOcclusionQueries() override { N->removeAllOcclusionQueries(); }
	void runOcclusionQuery(scene::ISceneNode* node, bool visible) override { N->runOcclusionQuery(node, visible); }
	void runAllOcclusionQueries(bool visible) override { N->runAllOcclusionQueries(visible); }
	void updateOcclusionQuery(scene::ISceneNode* node, bool block) override { N->updateOcclusionQuery(node, block); }
	void updateAllOcclusionQueries(bool block) override { N->updateAllOcclusionQueries(block); }
	u32 getOcclusionQueryResult(scene::ISceneNode* node) const override { return N->getOcclusionQueryResult(node); }
	void makeColorKeyTexture(video::ITexture* t, video::SColor c, bool zero) const override { N->makeColorKeyTexture(t, c, zero); }
	void makeColorKeyTexture(video::ITexture* t, core::position2d<s32> at, bool zero) const override { N->makeColorKeyTexture(t, at, zero); }
	void makeNormalMapTexture(video::ITexture* t, f32 amplitude) const override { N->makeNormalMapTexture(t, amplitude); }
	// Render targets can be set by texture, by enum value or by an array of targets. The three
	// overloads forward separately, so a test that watches target changes has to override each
	// form its code uses.
	bool setRenderTarget(video::ITexture* t, bool back, bool z, video::SColor c) override { return N->setRenderTarget(t, back, z, c); }
	bool setRenderTarget(video::E_RENDER_TARGET t, bool back, bool z, video::SColor c) override { return N->setRenderTarget(t, back, z, c); }
	bool setRenderTarget(const core::array<video::IRenderTarget>& t, bool back, bool z, video::SColor c) override { return N->setRenderTarget(t, back, z, c); }
	void setViewPort(const core::rect<s32>& area) override { N->setViewPort(area); }
	const core::rect<s32>& getViewPort() const override { return N->getViewPort(); }
	// pc counts primitives, not indices: two triangles in a triangle list come as pc 2 with 6
	// indices behind i. Both pointers are untyped, so an override that reads the data must pick
	// the vertex struct by vt and the index width by it. The buffers belong to the caller; copy
	// what is to be looked at after the call.
	void drawVertexPrimitiveList(const void* v, u32 vc, const void* i, u32 pc, video::E_VERTEX_TYPE vt, scene::E_PRIMITIVE_TYPE pt, video::E_INDEX_TYPE it) override { N->drawVertexPrimitiveList(v, vc, i, pc, vt, pt, it); }
	void draw2DVertexPrimitiveList(const void* v, u32 vc, const void* i, u32 pc, video::E_VERTEX_TYPE vt, scene::E_PRIMITIVE_TYPE pt, video::E_INDEX_TYPE it) override { N->draw2DVertexPrimitiveList(v, vc, i, pc, vt, pt, it); }
	void draw3DLine(const core::vector3df& a, const core::vector3df& b, video::SColor c) override { N->draw3DLine(a, b, c); }
	void draw3DTriangle(const core::triangle3df& t, video::SColor c) override { N->draw3DTriangle(t, c); }
	void draw3DBox(const core::aabbox3d<f32>& box, video::SColor c) override { N->draw3DBox(box, c); }
	// A subclass that overrides one draw2DImage overload hides the others from calls made through
	// the subclass's own type, unless it adds a using declaration. Calls through IVideoDriver
	// still reach all three.
	void draw2DImage(const video::ITexture* t, const core::position2d<s32>& at) override { N->draw2DImage(t, at); }
	void draw2DImage(const video::ITexture* t, const core::position2d<s32>& at, const core::rect<s32>& src, const core::rect<s32>* clip, video::SColor c, bool alpha) override { N->draw2DImage(t, at, src, clip, c, alpha); }
	void draw2DImageBatch(const video::ITexture* t, const core::position2d<s32>& at, const core::array<core::rect<s32> >& src, const core::array<s32>& idx, s32 kerning, const core::rect<s32>* clip, video::SColor c, bool alpha) override { N->draw2DImageBatch(t, at, src, idx, kerning, clip, c, alpha); }
	void draw2DImageBatch(const video::ITexture* t, const core::array<core::position2d<s32> >& at, const core::array<core::rect<s32> >& src, const core::rect<s32>* clip, video::SColor c, bool alpha) override { N->draw2DImageBatch(t, at, src, clip, c, alpha); }
	void draw2DImage(const video::ITexture* t, const core::rect<s32>& dst, const core::rect<s32>& src, const core::rect<s32>* clip, const video::SColor* const colours, bool alpha) override { N->draw2DImage(t, dst, src, clip, colours, alpha); }
	void draw2DRectangle(video::SColor c, const core::rect<s32>& r, const core::rect<s32>* clip) override { N->draw2DRectangle(c, r, clip); }
	void draw2DRectangle(const core::rect<s32>& r, video::SColor lu, video::SColor ru, video::SColor ld, video::SColor rd, const core::rect<s32>* clip) override { N->draw2DRectangle(r, lu, ru, ld, rd, clip); }
	void draw2DRectangleOutline(const core::recti& r, video::SColor c) override { N->draw2DRectangleOutline(r, c); }
	void draw2DLine(const core::position2d<s32>& a, const core::position2d<s32>& b, video::SColor c) override { N->draw2DLine(a, b, c); }
	void drawPixel(u32 x, u32 y, const video::SColor& c) override { N->drawPixel(x, y, c); }
	void draw2DPolygon(core::position2d<s32> centre, f32 radius, video::SColor c, s32 n) override { N->draw2DPolygon(centre, radius, c, n); }
	void drawStencilShadowVolume(const core::array<core::vector3df>& t, bool zfail, u32 debug) override { N->drawStencilShadowVolume(t, zfail, debug); }
	void drawStencilShadow(bool clear, video::SColor a, video::SColor b, video::SColor c, video::SColor d) override { N->drawStencilShadow(clear, a, b, c, d); }
	// Reaches the real driver as one call with the whole buffer, so counting here counts buffers,
	// not triangles. An override that does not call down keeps the buffer from being drawn and
	// from entering the real driver's counters.
	void drawMeshBuffer(const scene::IMeshBuffer* mb) override { N->drawMeshBuffer(mb); }
	void drawMeshBufferNormals(const scene::IMeshBuffer* mb, f32 length, video::SColor c) override { N->drawMeshBufferNormals(mb, length, c); }
	void setFog(video::SColor c, video::E_FOG_TYPE t, f32 start, f32 end, f32 density, bool pixel, bool range) override { N->setFog(c, t, start, end, density, pixel, range); }
	// The arguments are references that N fills in directly; nothing about the fog is remembered
	// here.
	void getFog(video::SColor& c, video::E_FOG_TYPE& t, f32& start, f32& end, f32& density, bool& pixel, bool& range) override { N->getFog(c, t, start, end, density, pixel, range); }
	video::ECOLOR_FORMAT getColorFormat() const override { return N->getColorFormat(); }
	const core::dimension2d<u32>& getScreenSize() const override { return N->getScreenSize(); }
	const core::dimension2d<u32>& getCurrentRenderTargetSize() const override { return N->getCurrentRenderTargetSize(); }
	s32 getFPS() const override { return N->getFPS(); }
	// The count is N's own, so it covers what reached N: draws that a subclass swallowed are
	// absent, and draws made directly on the real driver are included.
	u32 getPrimitiveCountDrawn(u32 mode) const override { return N->getPrimitiveCountDrawn(mode); }
	void deleteAllDynamicLights() override { N->deleteAllDynamicLights(); }
	// The returned index is N's numbering, the one that turnLightOn expects, so the two have to go
	// to the same real driver.
	s32 addDynamicLight(const video::SLight& light) override { return N->addDynamicLight(light); }
	u32 getMaximalDynamicLightAmount() const override { return N->getMaximalDynamicLightAmount(); }
	u32 getDynamicLightCount() const override { return N->getDynamicLightCount(); }
	const video::SLight& getDynamicLight(u32 i) const override { return N->getDynamicLight(i); }
	void turnLightOn(s32 i, bool on) override { N->turnLightOn(i, on); }
	const wchar_t* getName() const override { return N->getName(); }
	void addExternalImageLoader(video::IImageLoader* loader) override { N->addExternalImageLoader(loader); }
	void addExternalImageWriter(video::IImageWriter* writer) override { N->addExternalImageWriter(writer); }
	u32 getMaximalPrimitiveCount() const override { return N->getMaximalPrimitiveCount(); }
	void setTextureCreationFlag(video::E_TEXTURE_CREATION_FLAG f, bool on) override { N->setTextureCreationFlag(f, on); }
	bool getTextureCreationFlag(video::E_TEXTURE_CREATION_FLAG f) const override { return N->getTextureCreationFlag(f); }
	video::IImage* createImageFromFile(const io::path& name) override { return N->createImageFromFile(name); }
	video::IImage* createImageFromFile(io::IReadFile* file) override { return N->createImageFromFile(file); }
	bool writeImageToFile(video::IImage* image, const io::path& name, u32 param) override { return N->writeImageToFile(image, name, param); }
	bool writeImageToFile(video::IImage* image, io::IWriteFile* file, u32 param) override { return N->writeImageToFile(image, file, param); }
	// The flags go through unchanged. With foreign true the image takes over the data buffer
	// instead of copying it, and del then decides whether the image frees it, so a buffer on the
	// stack must not be passed that way.
	video::IImage* createImageFromData(video::ECOLOR_FORMAT f, const core::dimension2d<u32>& size, void* data, bool foreign, bool del) override { return N->createImageFromData(f, size, data, foreign, del); }
	video::IImage* createImage(video::ECOLOR_FORMAT f, const core::dimension2d<u32>& size) override { return N->createImage(f, size); }
	// This overload and the next break the forwarding rule: N is not asked and the caller gets
	// null. They exist because the interface demands a body. Code that starts to use either would
	// have to forward it first.
	video::IImage* createImage(video::ECOLOR_FORMAT, video::IImage*) override { return 0; } // deprecated, unused
	video::IImage* createImage(video::IImage*, const core::position2d<s32>&, const core::dimension2d<u32>&) override { return 0; } // deprecated, unused
	video::IImage* createImage(video::ITexture* t, const core::position2d<s32>& at, const core::dimension2d<u32>& size) override { return N->createImage(t, at, size); }
	// The sizes reported by getScreenSize are read from N too, so they follow the resize without a
	// copy to update here.
	void OnResize(const core::dimension2d<u32>& size) override { N->OnResize(size); }
	// The returned number is N's renderer index, which materials carry as their type. As
	// setMaterial hands materials on unaltered, the numbers stay valid on both drivers.
	s32 addMaterialRenderer(video::IMaterialRenderer* r, const c8* name) override { return N->addMaterialRenderer(r, name); }
	video::IMaterialRenderer* getMaterialRenderer(u32 i) override { return N->getMaterialRenderer(i); }
	u32 getMaterialRendererCount() const override { return N->getMaterialRendererCount(); }
	const c8* getMaterialRendererName(u32 i) const override { return N->getMaterialRendererName(i); }
	void setMaterialRendererName(s32 i, const c8* name) override { N->setMaterialRendererName(i, name); }
	io::IAttributes* createAttributesFromMaterial(const video::SMaterial& m, io::SAttributeReadWriteOptions* o) override { return N->createAttributesFromMaterial(m, o); }
	void fillMaterialStructureFromAttributes(video::SMaterial& m, io::IAttributes* a) override { N->fillMaterialStructureFromAttributes(m, a); }
	const video::SExposedVideoData& getExposedVideoData() override { return N->getExposedVideoData(); }
	video::E_DRIVER_TYPE getDriverType() const override { return N->getDriverType(); }
	// Hands out the real driver's own service object. Shader materials added through it are
	// registered in N without passing this class, so overriding addMaterialRenderer does not
	// reveal them.
	video::IGPUProgrammingServices* getGPUProgrammingServices() override { return N->getGPUProgrammingServices(); }
	scene::IMeshManipulator* getMeshManipulator() override { return N->getMeshManipulator(); }
	void clearZBuffer() override { N->clearZBuffer(); }
	video::IImage* createScreenShot(video::ECOLOR_FORMAT f, video::E_RENDER_TARGET t) override { return N->createScreenShot(f, t); }
	video::ITexture* findTexture(const io::path& name) override { return N->findTexture(name); }
	bool setClipPlane(u32 i, const core::plane3df& p, bool on) override { return N->setClipPlane(i, p, on); }
	void enableClipPlane(u32 i, bool on) override { N->enableClipPlane(i, on); }
	void setMinHardwareBufferVertexCount(u32 n) override { N->setMinHardwareBufferVertexCount(n); }
	// Returns a reference into N's state. Writes through it change the real driver with no further
	// call here, so an override sees that the material was asked for, but not what was written.
	// getMaterial2D works the same way.
	video::SOverrideMaterial& getOverrideMaterial() override { return N->getOverrideMaterial(); }
	video::SMaterial& getMaterial2D() override { return N->getMaterial2D(); }
	void enableMaterial2D(bool on) override { N->enableMaterial2D(on); }
	core::stringc getVendorInfo() override { return N->getVendorInfo(); }
	void setAmbientLight(const video::SColorf& c) override { N->setAmbientLight(c); }
	void setAllowZWriteOnTransparent(bool on) override { N->setAllowZWriteOnTransparent(on); }
	core::dimension2du getMaxTextureSize() const override { return N->getMaxTextureSize(); }
	void convertColor(const void* sP, video::ECOLOR_FORMAT sF, s32 sN, void* dP, video::ECOLOR_FORMAT dF) const override { N->convertColor(sP, sF, sN, dP, dF); }

protected:
	// The real driver, kept alive by the reference taken in the constructor. Subclasses may use it
	// to skip the forwarding methods, at the price of bypassing Transforms.
	video::IVideoDriver* N;
	// The last matrix set for each transformation state, indexed by the enum value. matrix4 starts
	// as the identity, which is what getTransform returns for a state not set yet.
	core::matrix4 Transforms[video::ETS_COUNT];
};

} // end namespace testing_support

#endif
