// TinyGLTF's implementation from Debian's header, for the Windows build
// (Debian ships it as a shared library for Linux only). The world's glTF
// writer embeds or names its image and never decodes one: no stb.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
