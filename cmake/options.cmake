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
