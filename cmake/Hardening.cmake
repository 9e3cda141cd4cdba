# Hardened by default, as distributions build their packages: fortified
# libc calls, a stack protector, full RELRO with immediate binding, and
# position-independent executables. None of it touches floating point, so
# the world comes out the same. SELVARINTH_HARDENING=OFF leaves the
# compiler's own defaults.

option(SELVARINTH_HARDENING "Build with fortified functions, a stack protector, full RELRO and PIE" ON)
# (PE has no RELRO, and MinGW's stack protector needs a library of its own)
if(SELVARINTH_HARDENING AND NOT WIN32)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong)
  # Fortification needs optimisation, and gets in the sanitizers' way; flags
  # of the builder's own that choose a level (dpkg-buildflags') win.
  if(NOT SELVARINTH_SANITIZE AND NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
