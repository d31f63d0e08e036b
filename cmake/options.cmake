# What is built beside the program. Each option is ON, OFF or AUTO; AUTO
# (the default) builds the part where its packages are installed, so a
# machine with only the program's packages configures and builds the
# program alone. ON makes a missing package an error (scripts/test asks for
# all three); OFF never looks for the packages at all.
#
#   TINTWELL_TESTS       unit, scenario and end-to-end tests (GoogleTest)
#   TINTWELL_BENCHMARKS  the benchmarks (Google Benchmark)
#   TINTWELL_WINDOWS     the Windows executable beside the Linux one
#                        (Debian's i686 mingw-w64 cross compiler)
#   TINTWELL_STATIC_X11  Xlib and the libraries under it linked into the
#                        program from their archives (below)

function(tw_option name help)
  set(${name} AUTO CACHE STRING "${help}: ON, OFF or AUTO (where its packages are installed)")
  set_property(CACHE ${name} PROPERTY STRINGS ON OFF AUTO)
  string(TOUPPER "${${name}}" value)
  if(NOT value MATCHES "^(ON|OFF|AUTO|YES|NO|TRUE|FALSE|1|0)$")
    message(FATAL_ERROR "${name} is \"${${name}}\": use ON, OFF or AUTO")
  endif()
endfunction()

# tw_option_mode(<name> <out>): <out> becomes ON, OFF or AUTO, whatever
# spelling of true or false the option was given.
macro(tw_option_mode name out)
  string(TOUPPER "${${name}}" _tw_mode)
  if(_tw_mode STREQUAL "AUTO")
    set(${out} AUTO)
  elseif(${name})
    set(${out} ON)
  else()
    set(${out} OFF)
  endif()
endmacro()

tw_option(TINTWELL_TESTS "Build the tests")
tw_option(TINTWELL_BENCHMARKS "Build the benchmarks")
tw_option(TINTWELL_WINDOWS "Build the Windows executable too")

# tw_option_package(<name> <package>): resolves an option whose part needs
# one CMake package. The resolved choices are plain variables of the same
# names (ON or OFF), for the rest of the build to test with if(). A macro,
# so that what find_package defines stays in the caller's scope.
macro(tw_option_package name package)
  tw_option_mode(${name} _tw_resolved)
  if(_tw_resolved STREQUAL "ON")
    find_package(${package} REQUIRED)
    set(${name} ON)
  elseif(_tw_resolved STREQUAL "AUTO")
    find_package(${package} QUIET)
    set(${name} ${${package}_FOUND})
  else()
    set(${name} OFF)
  endif()
endmacro()

tw_option_package(TINTWELL_TESTS GTest)
if(TINTWELL_TESTS)
  include(GoogleTest)
endif()
tw_option_package(TINTWELL_BENCHMARKS benchmark)

tw_option_mode(TINTWELL_WINDOWS mode)
if(mode STREQUAL "OFF")
  set(TINTWELL_WINDOWS OFF)
else()
  find_program(TW_MINGW_CXX NAMES i686-w64-mingw32-g++-win32 i686-w64-mingw32-g++)
  if(TW_MINGW_CXX)
    set(TINTWELL_WINDOWS ON)
  elseif(mode STREQUAL "ON")
    message(FATAL_ERROR "TINTWELL_WINDOWS is ON, but i686-w64-mingw32-g++ is not installed "
                        "(Debian packages g++-mingw-w64-i686, binutils-mingw-w64-i686)")
  else()
    set(TINTWELL_WINDOWS OFF)
  endif()
endif()

foreach(part TESTS BENCHMARKS WINDOWS)
  if(NOT TINTWELL_${part})
    message(STATUS "TINTWELL_${part}: not built")
  endif()
endforeach()

# Xlib and the libraries under it linked into the program rather than loaded
# at each start: the dynamic loader's work for six libraries (their mapping,
# their relocations, their symbols bound) is most of what a start of the
# program spends before it talks to the server, and only the parts of them
# the program calls are in it. Debian's -dev packages carry the archives.
# OFF links them as shared libraries, for a distribution that wants every
# program to take a fixed libX11 without being rebuilt.
tw_option(TINTWELL_STATIC_X11 "Link Xlib, libX11-xcb, libxcb, libXau and libXdmcp into the program")
tw_option_mode(TINTWELL_STATIC_X11 tw_static_x11)
set(TW_X11_ARCHIVES "")
if(NOT tw_static_x11 STREQUAL "OFF")
  # In the order they call each other: the linker reads each archive once.
  foreach(lib X11-xcb X11 xcb Xau Xdmcp)
    find_library(TW_ARCHIVE_${lib} NAMES lib${lib}.a)
    if(TW_ARCHIVE_${lib})
      list(APPEND TW_X11_ARCHIVES ${TW_ARCHIVE_${lib}})
    elseif(tw_static_x11 STREQUAL "ON")
      message(FATAL_ERROR "TINTWELL_STATIC_X11 is ON but lib${lib}.a is not installed")
    else()
      set(TW_X11_ARCHIVES "")
      message(STATUS "lib${lib}.a not found: the program links the X libraries as shared ones")
      break()
    endif()
  endforeach()
endif()
set(TINTWELL_STATIC_X11 OFF)
if(TW_X11_ARCHIVES)
  set(TINTWELL_STATIC_X11 ON)
endif()
