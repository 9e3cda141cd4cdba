# `cpack -G ZIP` in a Windows build folder: selvarinth-VERSION-win64.zip, a
# folder holding both programs, the atlas, a README and the licence. The
# programs are linked statically and need no DLL but the system's.

install(TARGETS selvarinth selvarinth-world RUNTIME DESTINATION .)
install(FILES media/background.png DESTINATION .)

# Text files with the line ends Windows editors expect.
function(selvarinth_windows_text source destination)
  file(READ ${source} text)
  string(CONFIGURE "${text}" text @ONLY)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${PROJECT_BINARY_DIR}/windows/${destination} "${text}")
  install(FILES ${PROJECT_BINARY_DIR}/windows/${destination} DESTINATION .)
endfunction()
set(VERSION ${PROJECT_VERSION})
selvarinth_windows_text(${PROJECT_SOURCE_DIR}/cmake/windows/README.txt README.txt)
selvarinth_windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME selvarinth)
set(CPACK_PACKAGE_FILE_NAME selvarinth-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
