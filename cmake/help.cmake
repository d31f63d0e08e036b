# The compiled help file: help/tintwell.hhp and its topics, compiled with
# chmcmd (Debian package fp-utils) and placed beside the executable with the
# executable's own name, where the program looks for it.
#
# tw_help_file(<target>)
find_program(TW_CHMCMD chmcmd)

function(tw_help_file target)
  if(NOT TW_CHMCMD)
    message(STATUS "chmcmd not found (Debian package fp-utils): building ${target} without its help file")
    return()
  endif()
  set(project ${CMAKE_SOURCE_DIR}/help/tintwell.hhp)
  file(GLOB topics CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/help/topics/*)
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
  add_dependencies(${target}_help ${target})
endfunction()
