# The program: plain Win32 code over winapi.h, built the same for both hosts.
# Its pieces are one library, so the unit tests link the very code that runs.
file(GLOB TW_PROGRAM_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/app/*.cpp
  ${CMAKE_SOURCE_DIR}/panel/*.cpp
  ${CMAKE_SOURCE_DIR}/probe/*.cpp
  ${CMAKE_SOURCE_DIR}/export/*.cpp
  ${CMAKE_SOURCE_DIR}/help/*.cpp)

# The program's own code uses the Win32 API and nothing else: no exceptions,
# no RTTI, no guard variables for local statics.
set(TW_PROGRAM_FLAGS -fno-exceptions -fno-rtti -fno-threadsafe-statics)

if(TW_PROGRAM_SOURCES)
  add_library(tintwell_program STATIC ${TW_PROGRAM_SOURCES})
  target_compile_options(tintwell_program PRIVATE ${TW_PROGRAM_FLAGS})
  # Built for size as the layer's start-up code is (platform/CMakeLists.txt).
  target_compile_options(tintwell_program PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-Os>)
  target_include_directories(tintwell_program PUBLIC
    ${CMAKE_SOURCE_DIR}/platform/include ${CMAKE_SOURCE_DIR}/resources ${CMAKE_SOURCE_DIR})
  target_link_libraries(tintwell_program PUBLIC tw_platform)

  add_executable(tintwell ${CMAKE_SOURCE_DIR}/platform/kernel/startup/linux_main.cpp)
  target_link_libraries(tintwell PRIVATE tintwell_program tintwell_resources tw_platform)
  # A tool opened many times a day: the few parts of the C++ runtime it uses
  # are linked in rather than mapping the whole shared runtime at each
  # start, and libraries nothing calls (libm) are not loaded at all; code
  # nothing reaches is left out, so the pages mapped at start are fewer.
  target_link_options(tintwell PRIVATE -static-libstdc++ -static-libgcc -Wl,--as-needed -Wl,--gc-sections)
  # Relative relocations packed: the dynamic loader reads a few hundred
  # bytes of them instead of 38 KB.
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" TW_LINK_PACKED_RELOCS)
  if(TW_LINK_PACKED_RELOCS)
    target_link_options(tintwell PRIVATE -Wl,-z,pack-relative-relocs)
  endif()

  include(${CMAKE_SOURCE_DIR}/cmake/help.cmake)
  tw_help_file(tintwell)
endif()

# The native Windows executable from the same sources, built alongside when
# Debian's i686 mingw-w64 cross compiler is installed (a build of its own with
# the cross tool chain), so the tests can check it and run it under Wine.
if(TINTWELL_WINDOWS)
  include(ExternalProject)
  ExternalProject_Add(tintwell_win
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/win
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/toolchain-mingw32.cmake
               -DCMAKE_BUILD_TYPE=MinSizeRel
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)
  set(TW_WINDOWS_EXE ${CMAKE_BINARY_DIR}/win/tintwell.exe)
endif()

include(${CMAKE_SOURCE_DIR}/cmake/install.cmake)
