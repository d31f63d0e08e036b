# Wayland: the client library's headers, the core and stable protocols'
# XML, and wayland-scanner, which makes C code from a protocol's XML.
# TW_HAVE_WAYLAND is set when all are found.
find_package(PkgConfig QUIET)
set(TW_HAVE_WAYLAND OFF)
if(PkgConfig_FOUND)
  pkg_check_modules(TW_WAYLAND QUIET wayland-client)
  pkg_get_variable(TW_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
  pkg_get_variable(TW_WAYLAND_XML_DIR wayland-scanner pkgdatadir)
  find_program(TW_WAYLAND_SCANNER wayland-scanner)
  if(TW_WAYLAND_FOUND AND TW_WAYLAND_PROTOCOLS_DIR AND TW_WAYLAND_XML_DIR AND TW_WAYLAND_SCANNER)
    set(TW_HAVE_WAYLAND ON)
  endif()
endif()

# tw_wayland_protocol(TARGET XML NAME): generates NAME-client.h (in the
# target's build folder, on its include path) and NAME-protocol.c (compiled
# into the target) from XML.
function(tw_wayland_protocol target xml name)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(OUTPUT ${dir}/${name}-client.h
    COMMAND ${TW_WAYLAND_SCANNER} client-header ${xml} ${dir}/${name}-client.h
    DEPENDS ${xml} VERBATIM)
  add_custom_command(OUTPUT ${dir}/${name}-protocol.c
    COMMAND ${TW_WAYLAND_SCANNER} private-code ${xml} ${dir}/${name}-protocol.c
    DEPENDS ${xml} VERBATIM)
  target_sources(${target} PRIVATE ${dir}/${name}-client.h ${dir}/${name}-protocol.c)
  target_include_directories(${target} PRIVATE ${dir})
endfunction()
