# The native 32-bit Windows build: the program's own sources over the
# system's headers and libraries, its resources compiled by windres, and no
# C runtime at all. The entry routine is the process's entry point.
enable_language(RC)

file(GLOB TW_PROGRAM_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/app/*.cpp
  ${CMAKE_SOURCE_DIR}/panel/*.cpp
  ${CMAKE_SOURCE_DIR}/probe/*.cpp
  ${CMAKE_SOURCE_DIR}/export/*.cpp
  ${CMAKE_SOURCE_DIR}/help/*.cpp)
file(GLOB TW_WIN32_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/win32/*.cpp)

add_executable(tintwell WIN32
  ${TW_PROGRAM_SOURCES} ${TW_WIN32_SOURCES} ${CMAKE_SOURCE_DIR}/resources/tintwell.rc)
set_target_properties(tintwell PROPERTIES OUTPUT_NAME tintwell SUFFIX .exe)
target_include_directories(tintwell PRIVATE
  ${CMAKE_SOURCE_DIR}/platform/win32 ${CMAKE_SOURCE_DIR}/resources ${CMAKE_SOURCE_DIR})
# windres resolves the images' paths against the script's folder.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/resources/tintwell.rc APPEND PROPERTY
  COMPILE_OPTIONS -I${CMAKE_SOURCE_DIR}/resources)

# Small: no unwind tables, no exceptions or RTTI, no guard variables for
# local statics, no stack protector; each function in its own section so
# the linker drops what is never called; the whole program optimised as one
# at link time, so the code generation options go to the link as well.
# Win32 promises a 4-byte aligned stack and the program has no vector code,
# so nothing realigns it. No frame pointer (this compiler keeps one for the
# 32-bit Windows target even at -Oz: 150 bytes), no global common
# subexpression pass (40 bytes more than it saves here) and data aligned as
# the ABI asks rather than to 32 bytes for arrays (50 bytes of padding).
set(TW_WINDOWS_CODE_OPTIONS -Oz -flto -mpreferred-stack-boundary=2
  -fomit-frame-pointer -fno-gcse -malign-data=abi)
target_compile_options(tintwell PRIVATE
  $<$<COMPILE_LANGUAGE:CXX>:${TW_WINDOWS_CODE_OPTIONS} -fno-exceptions -fno-rtti -fno-threadsafe-statics
    -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-ident -fno-stack-protector
    -ffunction-sections -fdata-sections -Wall -Wextra -Wno-unused-parameter>)
# No start-up files and no default libraries: the executable imports the
# four system libraries and nothing else. HTML Help is loaded at run time.
# An executable loads at its preferred base, so it carries no relocations.
# cmake/windows.ld lays the image out in three sections; the time stamp
# stays zero, so the same sources give the same file.
target_link_options(tintwell PRIVATE
  ${TW_WINDOWS_CODE_OPTIONS}
  -nostartfiles -nostdlib -Wl,-e,_tintwellEntry@0 -Wl,--gc-sections -s
  -Wl,--subsystem,windows -Wl,--disable-reloc-section
  -Wl,-T,${CMAKE_SOURCE_DIR}/cmake/windows.ld -Wl,--no-insert-timestamp)
set_property(TARGET tintwell APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/windows.ld)
target_link_libraries(tintwell PRIVATE kernel32 user32 gdi32 comdlg32)

include(${CMAKE_SOURCE_DIR}/cmake/help.cmake)
tw_help_file(tintwell)

# The zip for Windows users (scripts/package; cpack in this build): the
# executable, its help file beside it, a short readme and the licence, the
# last with Windows' line ends as the readme has them.
install(TARGETS tintwell RUNTIME DESTINATION .)
if(TW_HELP_FILE)
  install(FILES ${TW_HELP_FILE} DESTINATION .)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/README-windows.txt DESTINATION . RENAME README.txt)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)
set(CPACK_PACKAGE_NAME tintwell)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win32)
set(CPACK_GENERATOR ZIP)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
