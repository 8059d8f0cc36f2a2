# Man pages, generated at build time from the tools' own --help by help2man (Debian's help2man),
# so that they always say what the tools built with them do: one page per tool, and one per
# subcommand named TOOL-SUBCOMMAND (ostrevane-scenery-bake(1)); scenery-bake-determinism, which
# takes no arguments and has no --help, has a page written by hand (packaging/man/, its version filled in). Not for a
# cross build, whose tools do not run here.
find_program(OSTREVANE_HELP2MAN help2man)
configure_file(${PROJECT_SOURCE_DIR}/packaging/man/scenery-bake-determinism.1.in
  ${PROJECT_BINARY_DIR}/man/written/scenery-bake-determinism.1 @ONLY)
set(man_sources ${PROJECT_BINARY_DIR}/man/written/scenery-bake-determinism.1)
if(CMAKE_CROSSCOMPILING)
  install(FILES ${man_sources} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  return()
endif()
if(NOT OSTREVANE_HELP2MAN)
  message(STATUS "Man pages of the tools left out: missing Debian package help2man "
    "(.ci/install-deps installs it)")
  install(FILES ${man_sources} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  return()
endif()

set(man_dir ${PROJECT_BINARY_DIR}/man/man1)
set(man_tools ostrevane-scenery ostrevane-dat make-demo-world)
set(man_stamp ${PROJECT_BINARY_DIR}/man/pages.stamp)
set(man_commands "")
foreach(tool IN LISTS man_tools)
  list(APPEND man_commands COMMAND ${CMAKE_COMMAND} "-DTOOL=$<TARGET_FILE:${tool}>"
    "-DNAME=${tool}" "-DVERSION=${PROJECT_VERSION}" "-DHELP2MAN=${OSTREVANE_HELP2MAN}"
    "-DOUT_DIR=${man_dir}" -P ${PROJECT_SOURCE_DIR}/cmake/make-man-pages.cmake)
endforeach()
add_custom_command(OUTPUT ${man_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${man_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${man_sources} ${man_dir}
  ${man_commands}
  COMMAND ${CMAKE_COMMAND} -E touch ${man_stamp}
  DEPENDS ${man_tools} ${man_sources} ${PROJECT_SOURCE_DIR}/cmake/make-man-pages.cmake
  COMMENT "Writing the tools' man pages from their --help"
  VERBATIM)
add_custom_target(man-pages ALL DEPENDS ${man_stamp})
install(DIRECTORY ${man_dir}/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
