# The engine as scripts/build-windows built it: its static Windows library
# (OpenGL driver, Win32 device, PNG loader) with what it links against.
get_filename_component(_irrlicht_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
set(Irrlicht_VERSION 1.8.5)
if(NOT TARGET Irrlicht::Irrlicht)
  find_package(PNG REQUIRED)
  add_library(Irrlicht::Irrlicht STATIC IMPORTED)
  set_target_properties(Irrlicht::Irrlicht PROPERTIES
    IMPORTED_LOCATION "${_irrlicht_prefix}/lib/libIrrlicht.a"
    INTERFACE_INCLUDE_DIRECTORIES "${_irrlicht_prefix}/include/irrlicht"
    INTERFACE_COMPILE_DEFINITIONS _IRR_STATIC_LIB_
    INTERFACE_LINK_LIBRARIES "PNG::PNG;opengl32;gdi32;winmm")
endif()
set(Irrlicht_FOUND TRUE)
unset(_irrlicht_prefix)
