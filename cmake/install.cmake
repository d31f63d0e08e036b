# Installation (cmake --install; prefix /usr/local unless told, DESTDIR
# honoured) and the packages made from it (cpack, scripts/package).
#
#   bin/tintwell                    link to lib/tintwell/tintwell
#   lib/tintwell/tintwell           the program
#   lib/tintwell/tintwell.chm       link to the help file: the program looks
#                                   for it beside its own executable
#   lib/tintwell/tintwell-help      link to the HTML topics, for the same reason
#   share/tintwell/tintwell.chm     the help file
#   share/tintwell/tintwell-help/   the same topics as HTML
#   share/applications/tintwell.desktop
#   share/metainfo/org.tintwell.Tintwell.metainfo.xml
#   share/icons/hicolor/NxN/apps/tintwell.png   32 (the program's icon), 48, 64, 128
#   share/man/man1/tintwell.1.gz
#   share/doc/tintwell/copyright    the licence, in Debian's machine-readable
#                                   form, made from LICENSE
#   share/doc/tintwell/changelog.gz the releases, in Debian's changelog form
if(NOT TARGET tintwell)
  return()
endif()
include(GNUInstallDirs)

set(TW_PROGRAM_DIR lib/tintwell)
set(TW_DATA_DIR ${CMAKE_INSTALL_DATADIR}/tintwell)
set(TW_FULL_PROGRAM_DIR ${CMAKE_INSTALL_PREFIX}/${TW_PROGRAM_DIR})
set(TW_FULL_BIN_DIR ${CMAKE_INSTALL_FULL_BINDIR})
set(TW_FULL_DATA_DIR ${CMAKE_INSTALL_PREFIX}/${TW_DATA_DIR})

install(TARGETS tintwell RUNTIME DESTINATION ${TW_PROGRAM_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/help/topics/ DESTINATION ${TW_DATA_DIR}/tintwell-help)
if(TW_HELP_FILE)
  install(FILES ${TW_HELP_FILE} DESTINATION ${TW_DATA_DIR})
endif()

# Relative links, so that the tree works wherever DESTDIR puts it.
function(tw_install_link target link)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${link}\")
    get_filename_component(dir \"\${link}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${dir}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"${target}\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link} -> ${target}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${link}\")")
endfunction()
file(RELATIVE_PATH to_program ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${TW_FULL_PROGRAM_DIR}/tintwell)
tw_install_link(${to_program} ${CMAKE_INSTALL_BINDIR}/tintwell)
# The help goes where the program looks: beside its executable.
if(TW_HELP_FILE)
  file(RELATIVE_PATH to_help ${TW_FULL_PROGRAM_DIR} ${TW_FULL_DATA_DIR}/tintwell.chm)
  tw_install_link(${to_help} ${TW_PROGRAM_DIR}/tintwell.chm)
endif()
file(RELATIVE_PATH to_topics ${TW_FULL_PROGRAM_DIR} ${TW_FULL_DATA_DIR}/tintwell-help)
tw_install_link(${to_topics} ${TW_PROGRAM_DIR}/tintwell-help)

set(packaging ${CMAKE_SOURCE_DIR}/packaging)
install(FILES ${packaging}/tintwell.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/org.tintwell.Tintwell.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(TW_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tintwell)
set(TW_FULL_DOC_DIR ${CMAKE_INSTALL_PREFIX}/${TW_DOC_DIR})

# The copyright file: the holder and the terms of LICENSE, in Debian's
# machine-readable form (a blank line of the terms becomes " .").
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" terms_at)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)" OR terms_at LESS 0)
  message(FATAL_ERROR "LICENSE holds no MIT licence with a copyright line")
endif()
set(TW_COPYRIGHT_HOLDER ${CMAKE_MATCH_1})
string(SUBSTRING "${licence}" ${terms_at} -1 terms)
string(STRIP "${terms}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " TW_LICENCE_TERMS " ${terms}")
configure_file(${packaging}/copyright.in ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright DESTINATION ${TW_DOC_DIR})

# The changelog's first entry is the version built, signed by the package's
# maintainer, whom package.cmake names in the control file too. A release
# that forgot its entry fails here.
set(TINTWELL_MAINTAINER "Tintwell developers <tintwell@localhost>" CACHE STRING
  "The package's maintainer, as \"Name <address>\"")
if(NOT TINTWELL_MAINTAINER MATCHES "^[^<>\n]*[^<>\n ] <[^<>@ \n]+@[^<>@ \n]+>$")
  message(FATAL_ERROR "TINTWELL_MAINTAINER is \"${TINTWELL_MAINTAINER}\": give it as \"Name <address>\"")
endif()
file(STRINGS ${packaging}/changelog.in newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^tintwell \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog.in begins with \"${newest}\", not an entry for ${PROJECT_VERSION}")
endif()
configure_file(${packaging}/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)

# Compressed as Debian keeps them (where gzip is missing, as they are).
find_program(TW_GZIP gzip)
function(tw_install_gzipped file destination target)
  if(TW_GZIP)
    add_custom_command(OUTPUT ${file}.gz
      COMMAND ${TW_GZIP} -9 -n -c ${file} > ${file}.gz
      DEPENDS ${file})
    add_custom_target(${target} ALL DEPENDS ${file}.gz)
    install(FILES ${file}.gz DESTINATION ${destination})
  else()
    install(FILES ${file} DESTINATION ${destination})
  endif()
endfunction()
tw_install_gzipped(${CMAKE_BINARY_DIR}/doc/changelog ${TW_DOC_DIR} tintwell_changelog)

# The man page names the installed paths.
configure_file(${packaging}/tintwell.1.in ${CMAKE_BINARY_DIR}/man/tintwell.1 @ONLY)
tw_install_gzipped(${CMAKE_BINARY_DIR}/man/tintwell.1 ${CMAKE_INSTALL_MANDIR}/man1 tintwell_man)

# The icon in the hicolor theme: the program's own 32-pixel icon and the
# larger ones drawn for menus and docks, each from its pixel map, unscaled.
set(icon_pngs)
foreach(size 32 48 64 128)
  if(size EQUAL 32)
    set(map ${CMAKE_SOURCE_DIR}/resources/images/tintwell.txt)
  else()
    set(map ${CMAKE_SOURCE_DIR}/resources/icons/tintwell-${size}.txt)
  endif()
  set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/tintwell.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND tw_pixmap ${map} ${png}
    DEPENDS tw_pixmap ${map}
    VERBATIM)
  list(APPEND icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(tintwell_icons ALL DEPENDS ${icon_pngs})

include(${CMAKE_SOURCE_DIR}/cmake/package.cmake OPTIONAL)
