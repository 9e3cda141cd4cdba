# TinyGLTF as scripts/build-windows compiled it: a static library from
# Debian's header, without image loading or writing.
get_filename_component(_tinygltf_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET TinyGLTF::TinyGLTF)
  add_library(TinyGLTF::TinyGLTF STATIC IMPORTED)
  set_target_properties(TinyGLTF::TinyGLTF PROPERTIES
    IMPORTED_LOCATION "${_tinygltf_prefix}/lib/libtinygltf.a"
    INTERFACE_INCLUDE_DIRECTORIES "${_tinygltf_prefix}/include"
    INTERFACE_COMPILE_DEFINITIONS "TINYGLTF_NO_STB_IMAGE;TINYGLTF_NO_STB_IMAGE_WRITE")
endif()
set(TinyGLTF_FOUND TRUE)
unset(_tinygltf_prefix)
