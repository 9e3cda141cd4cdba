# Finds the Irrlicht engine and defines the imported target Irrlicht::Irrlicht.
#
# An installed CMake package config is used when there is one. Otherwise the
# headers and the library are searched (Debian's libirrlicht-dev, for one,
# ships neither a config nor a pkg-config file), and the version is read from
# IrrCompileConfig.h, so that find_package(Irrlicht 1.8) checks it.
#
# Sets Irrlicht_FOUND, Irrlicht_VERSION, Irrlicht_INCLUDE_DIR and Irrlicht_LIBRARY.

find_package(Irrlicht ${Irrlicht_FIND_VERSION} CONFIG QUIET)
if(Irrlicht_FOUND AND TARGET Irrlicht::Irrlicht)
  include(FindPackageHandleStandardArgs)
  find_package_handle_standard_args(Irrlicht CONFIG_MODE)
  return()
endif()

find_path(Irrlicht_INCLUDE_DIR irrlicht.h PATH_SUFFIXES irrlicht)
find_library(Irrlicht_LIBRARY NAMES Irrlicht)

if(Irrlicht_INCLUDE_DIR AND EXISTS "${Irrlicht_INCLUDE_DIR}/IrrCompileConfig.h")
  file(STRINGS "${Irrlicht_INCLUDE_DIR}/IrrCompileConfig.h" _irrlicht_version_lines
    REGEX "^#define IRRLICHT_VERSION_(MAJOR|MINOR|REVISION) +[0-9]+")
  foreach(_part MAJOR MINOR REVISION)
    string(REGEX REPLACE ".*#define IRRLICHT_VERSION_${_part} +([0-9]+).*" "\\1"
      _irrlicht_${_part} "${_irrlicht_version_lines}")
  endforeach()
  set(Irrlicht_VERSION "${_irrlicht_MAJOR}.${_irrlicht_MINOR}.${_irrlicht_REVISION}")
  unset(_irrlicht_version_lines)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Irrlicht
  REQUIRED_VARS Irrlicht_LIBRARY Irrlicht_INCLUDE_DIR
  VERSION_VAR Irrlicht_VERSION)
mark_as_advanced(Irrlicht_INCLUDE_DIR Irrlicht_LIBRARY)

if(Irrlicht_FOUND AND NOT TARGET Irrlicht::Irrlicht)
  add_library(Irrlicht::Irrlicht UNKNOWN IMPORTED)
  set_target_properties(Irrlicht::Irrlicht PROPERTIES
    IMPORTED_LOCATION "${Irrlicht_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${Irrlicht_INCLUDE_DIR}")
endif()
