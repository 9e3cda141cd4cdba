# What `cmake --install` puts where (GNUInstallDirs). The viewer loads
# background.png from its working directory, so the real binary lives under
# libexec and the `selvarinth` on the PATH is a launcher that starts it in the
# installed data folder. Every path the programs use is relative to their own
# folder: the install tree can move, and no build path ends up in it.

file(RELATIVE_PATH SELVARINTH_LIBEXEC_FROM_BIN
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/selvarinth)
configure_file(packaging/selvarinth.in ${PROJECT_BINARY_DIR}/packaging/selvarinth @ONLY)

install(TARGETS selvarinth RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/selvarinth)
install(TARGETS selvarinth-world RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${PROJECT_BINARY_DIR}/packaging/selvarinth DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES media/background.png DESTINATION ${CMAKE_INSTALL_DATADIR}/selvarinth)
# Software centres find the viewer by its AppStream id, which names the
# desktop entry and the metainfo file alike.
set(SELVARINTH_APP_ID org.example.selvarinth)
install(FILES packaging/selvarinth.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
  RENAME ${SELVARINTH_APP_ID}.desktop)
install(FILES packaging/selvarinth.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  RENAME ${SELVARINTH_APP_ID}.metainfo.xml)
install(FILES packaging/selvarinth.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# the SVG rendered for the sizes desktops look up first (scripts/make-icons)
foreach(size 16 32 48 64 128 256)
  install(FILES packaging/icons/${size}x${size}/selvarinth.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
# the licence in Debian's machine-readable form (DEP-5)
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/selvarinth-world.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME selvarinth-world)
# The search on a cluster: the Slurm job array of shards and the merge of the
# folder they fill (README.md, "Searching on several machines").
install(PROGRAMS packaging/cluster/find.sbatch scripts/find-merge
  DESTINATION ${CMAKE_INSTALL_DATADIR}/selvarinth/cluster)

# Manual pages and the change log, compressed as distributions ship them;
# gzip -n leaves out the name and time stamp, so the bytes depend on the text
# alone. Without gzip they are installed as they are.
find_program(GZIP_EXECUTABLE gzip)
mark_as_advanced(GZIP_EXECUTABLE)
function(selvarinth_compressed file out)
  if(GZIP_EXECUTABLE)
    add_custom_command(OUTPUT ${file}.gz
      COMMAND ${GZIP_EXECUTABLE} -9nkf ${file}
      DEPENDS ${file}
      COMMENT "Compressing ${file}")
    set(${out} ${file}.gz PARENT_SCOPE)
  else()
    set(${out} ${file} PARENT_SCOPE)
  endif()
endfunction()

set(SELVARINTH_MAN_PAGES)
foreach(page selvarinth.1 selvarinth-world.1)
  configure_file(man/${page} ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
  selvarinth_compressed(${PROJECT_BINARY_DIR}/man/${page} compressed)
  list(APPEND SELVARINTH_MAN_PAGES ${compressed})
endforeach()
configure_file(packaging/changelog ${PROJECT_BINARY_DIR}/packaging/changelog COPYONLY)
selvarinth_compressed(${PROJECT_BINARY_DIR}/packaging/changelog SELVARINTH_CHANGELOG)
add_custom_target(compressed-docs ALL DEPENDS ${SELVARINTH_MAN_PAGES} ${SELVARINTH_CHANGELOG})
install(FILES ${SELVARINTH_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${SELVARINTH_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
