# `cpack -G DEB` in the build folder: a Debian package of what cmake --install
# puts under /usr, its dependencies taken from the libraries the programs
# actually link (dpkg-shlibdeps).

set(CPACK_PACKAGE_NAME selvarinth)
set(CPACK_PACKAGE_VENDOR "Selvarinth map developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# No CPACK_PACKAGING_INSTALL_PREFIX: the DEB generator's own is /usr, and a
# global one would put the source tarball's tree under usr/ as well.
set(CPACK_STRIP_FILES ON)
set(SELVARINTH_MAINTAINER "Selvarinth map developers <selvarinth@example.org>"
  CACHE STRING "Maintainer of the Debian package, with an e-mail address")

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SELVARINTH_MAINTAINER}")
# No CPACK_DEBIAN_PACKAGE_RELEASE: a native package, as this project packages
# itself, so packaging/changelog is its Debian change log too.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# the synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY; cpack indents these lines
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "An interactive viewer for a procedurally generated world map: water,
shores, plains, region bands, hills, mountains and ice, with rivers from
the ice down to the sea. Fly over it with the mouse and the arrow keys;
the sky around you is the world itself, captured in six directions on
every frame.

selvarinth-world builds the same world without a display and shows it
with one of its commands: summary (counts of block types, heights and
rivers), ascii (text art), png (a top-down picture), dump (every block,
vertex and triangle), export (the mesh as binary or JSON glTF, OBJ, PLY,
or STL as a surface or a closed solid for printing), heightmap (the
heights at any resolution as a 16-bit PNG, raw 16-bit rows or OpenEXR, in
tiles if asked, for game engines' terrain), typemap (the block type under
each pixel), splatmap (terrain layer weights), gallery (a contact sheet
of many worlds, each seed written under its picture) and find (the seeds
whose worlds meet a query, searched on every core, in shards for several
machines, resumable). The viewer visits the seeds find lists in turn.")

# The package's time stamps: SOURCE_DATE_EPOCH when it is set, else the date
# of the latest entry in packaging/changelog, so that two builds of the same
# sources make the same .deb byte for byte (see cmake/CPackOptions.cmake.in).
file(STRINGS packaging/changelog _trailer REGEX "^ -- .*>  " LIMIT_COUNT 1)
if(NOT _trailer MATCHES
    ">  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([+-])([0-9][0-9])([0-9][0-9])$")
  message(FATAL_ERROR "packaging/changelog: its first ' -- ' line has no date such as 'Tue, 22 Dec 2026 09:00:00 +0000'")
endif()
set(_day ${CMAKE_MATCH_1})
set(_year ${CMAKE_MATCH_3})
math(EXPR _time "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
math(EXPR _offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND _months "${CMAKE_MATCH_2}" _month)
# days since 1970-01-01, counting years from March so that a leap day comes last
if(_month LESS 2)
  math(EXPR _year "${_year} - 1")
  math(EXPR _month "${_month} + 10")
else()
  math(EXPR _month "${_month} - 2")
endif()
math(EXPR _era "${_year} / 400")
math(EXPR _yoe "${_year} - ${_era} * 400")
math(EXPR _doe "${_yoe} * 365 + ${_yoe} / 4 - ${_yoe} / 100 + (153 * ${_month} + 2) / 5 + ${_day} - 1")
math(EXPR SELVARINTH_CHANGELOG_EPOCH "(${_era} * 146097 + ${_doe} - 719468) * 86400 + ${_time} - ${_offset}")
configure_file(cmake/CPackOptions.cmake.in ${PROJECT_BINARY_DIR}/CPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackOptions.cmake)

# `cpack --config CPackSourceConfig.cmake` in the build folder: the release
# tarball selvarinth-VERSION.tar.gz, unpacking to selvarinth-VERSION/ with the
# tracked sources and nothing else: no version control, no build folders
# (this one too, wherever it lies), no editors' leftovers.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}")
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" _source "${PROJECT_SOURCE_DIR}")
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" _binary "${PROJECT_BINARY_DIR}")
set(CPACK_SOURCE_IGNORE_FILES
  "^${_source}/\\.git(/|$)" "^${_source}/build[^/]*(/|$)"
  "~$" "\\.sw[op]$" "/\\.#" "/#[^/]*#$" "\\.orig$" "\\.rej$"
  "^${_source}/\\.(cache|vscode|idea)(/|$)" "/CMakeLists\\.txt\\.user$")
if(NOT PROJECT_BINARY_DIR STREQUAL PROJECT_SOURCE_DIR)
  list(APPEND CPACK_SOURCE_IGNORE_FILES "^${_binary}(/|$)")
endif()

include(CPack)
