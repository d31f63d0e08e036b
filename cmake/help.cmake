# The compiled help file: help/tintwell.hhp and its topics, compiled with
# chmcmd (Debian package fp-utils) and placed beside the executable with the
# executable's own name, where the program looks for it. The same topics as
# plain HTML go beside it too, in <name>-help/ (the Linux help stand-in
# opens them where the desktop has no viewer for .chm files).
#
# tw_help_file(<target>)
find_program(TW_CHMCMD chmcmd)

function(tw_help_file target)
  file(GLOB topics CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/help/topics/*)
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
    set(html_stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_help_html.stamp)
    add_custom_command(OUTPUT ${html_stamp}
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/help/topics
        $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>-help
      COMMAND ${CMAKE_COMMAND} -E touch ${html_stamp}
      DEPENDS ${topics}
      VERBATIM)
    add_custom_target(${target}_help_html DEPENDS ${html_stamp})
    add_dependencies(${target} ${target}_help_html)
  endif()
  if(NOT TW_CHMCMD)
    message(STATUS "chmcmd not found (Debian package fp-utils): building ${target} without its help file")
    return()
  endif()
  set(project ${CMAKE_SOURCE_DIR}/help/tintwell.hhp)
  # chmcmd writes the file into the folder it runs in.
  set(work ${CMAKE_BINARY_DIR}/help)
  set(compiled ${work}/tintwell.chm)
  file(MAKE_DIRECTORY ${work})
  add_custom_command(OUTPUT ${compiled}
    COMMAND ${TW_CHMCMD} --no-html-scan --verbosity 0 ${project}
    WORKING_DIRECTORY ${work}
    DEPENDS ${project} ${CMAKE_SOURCE_DIR}/help/tintwell.hhc ${topics}
    COMMENT "Compiling the help file"
    VERBATIM)
  add_custom_target(${target}_help ALL DEPENDS ${compiled})
  add_custom_command(TARGET ${target}_help POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${compiled}
      $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.chm
    VERBATIM)
  # Building the program builds its help (scripts/start asks for the
  # program alone).
  add_dependencies(${target} ${target}_help)
  set(TW_HELP_FILE ${compiled} PARENT_SCOPE)
endfunction()
