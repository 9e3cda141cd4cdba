# `cpack -G DEB` in the build folder: a Debian package of what cmake --install
# puts under /usr, its dependencies taken from the libraries the programs
# actually link (dpkg-shlibdeps).

set(CPACK_PACKAGE_NAME selvarinth)
set(CPACK_PACKAGE_VENDOR "Selvarinth map developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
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

selvarinth-world prints the same world without a display: a summary,
text art, a top-down picture or a full dump of its mesh.")

include(CPack)
