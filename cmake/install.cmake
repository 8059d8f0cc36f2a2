# What `cmake --install` puts where (GNUInstallDirs; docs/install.md): the four tools into bin;
# every library of the project (ostrevane_library) with its public headers into lib and
# include/ostrevane/<folder>/, and the CMake package Ostrevane (the export set OstrevaneTargets,
# namespace Ostrevane::) into lib/cmake/Ostrevane; the demo world into share/ostrevane, where the
# installed tools find it (CMakeLists.txt: OSTREVANE_SHARED_DATA_FROM_EXECUTABLE); a man page per
# tool and subcommand, the bash completions, and the README, LICENSE and CHANGELOG. Read last, once
# every target exists: the C interface (src/c_api, target ostrevane_c) installs itself into the
# same export set.
include(CMakePackageConfigHelpers)

set(OSTREVANE_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Ostrevane)

# The tools.
install(TARGETS scenery-bake-determinism ostrevane-scenery ostrevane-dat make-demo-world
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The libraries, and the headers beside their sources: include/ostrevane is the consumer's
# include directory, so that "bake/landblock_bake.h" is found as in the project.
get_property(ostrevane_libraries GLOBAL PROPERTY OSTREVANE_INSTALLED_LIBRARIES)
install(TARGETS ${ostrevane_libraries} EXPORT OstrevaneTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
get_property(ostrevane_header_folders GLOBAL PROPERTY OSTREVANE_HEADER_FOLDERS)
list(REMOVE_DUPLICATES ostrevane_header_folders)
foreach(folder IN LISTS ostrevane_header_folders)
  file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h)
  cmake_path(GET folder FILENAME name)
  install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ostrevane/${name})
endforeach()

# The CMake package. The version file accepts a request for the same major and minor version
# (0.3 for 0.3.x): before 1.0 a minor version may change the libraries' interface.
install(EXPORT OstrevaneTargets
  NAMESPACE Ostrevane::
  FILE OstrevaneTargets.cmake
  DESTINATION ${OSTREVANE_CMAKE_PACKAGE_DIR})
# What the exported libraries link besides each other, for the package's configuration file:
# the packages of cmake/OstrevaneConfig.cmake.in that this build used.
# (Their imported targets belong to the folders that found them: the links of the libraries
# that use them say.)
set(OSTREVANE_CONFIG_USES_OPENSSL OFF)
get_target_property(digest_links ostrevane_digest LINK_LIBRARIES)
if("OpenSSL::Crypto" IN_LIST digest_links)
  set(OSTREVANE_CONFIG_USES_OPENSSL ON)
endif()
set(OSTREVANE_CONFIG_USES_RSVG OFF)
get_target_property(map_links ostrevane_map LINK_LIBRARIES)
if("PkgConfig::OSTREVANE_RSVG" IN_LIST map_links)
  set(OSTREVANE_CONFIG_USES_RSVG ON)
endif()
set(OSTREVANE_CONFIG_USES_SERVE OFF)
if(TARGET ostrevane::serve)
  set(OSTREVANE_CONFIG_USES_SERVE ON)
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/OstrevaneConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/OstrevaneConfig.cmake
  INSTALL_DESTINATION ${OSTREVANE_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/OstrevaneConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/OstrevaneConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/OstrevaneConfigVersion.cmake
  DESTINATION ${OSTREVANE_CMAKE_PACKAGE_DIR})

# The demo world, generated at build time into the build tree by make-demo-world (not for a
# cross build, whose tool would need its emulator at build time).
if(NOT CMAKE_CROSSCOMPILING)
  set(demo_world_dir ${PROJECT_BINARY_DIR}/share/ostrevane)
  add_custom_command(
    OUTPUT ${demo_world_dir}/client_portal.dat ${demo_world_dir}/client_cell_1.dat
    COMMAND make-demo-world ${demo_world_dir}
    DEPENDS make-demo-world
    COMMENT "Generating the demo world for the installed tree")
  add_custom_target(installed-demo-world ALL
    DEPENDS ${demo_world_dir}/client_portal.dat ${demo_world_dir}/client_cell_1.dat)
  install(FILES ${demo_world_dir}/client_portal.dat ${demo_world_dir}/client_cell_1.dat
    DESTINATION ${CMAKE_INSTALL_DATADIR}/ostrevane)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/man-pages.cmake)

# Bash completions, one file per tool named as the tool (bash-completion loads it on demand): the
# three tools with options share one script.
foreach(tool IN ITEMS ostrevane-scenery ostrevane-dat make-demo-world)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/bash-completion/ostrevane
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${tool})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/bash-completion/scenery-bake-determinism
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(${CMAKE_CURRENT_LIST_DIR}/packages.cmake)
