# CPack: the installed tree as a Debian package (cpack -G DEB: ostrevane_<version>_<arch>.deb,
# its library dependencies found by dpkg-shlibdeps) and as a .tar.gz (cpack -G TGZ), both of
# the /usr prefix's tree. docs/install.md.
set(CPACK_PACKAGE_NAME ostrevane)
set(CPACK_PACKAGE_VENDOR "Ostrevane developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Bakes the procedural scenery of a game world's archives, the same bytes on every machine")
set(CPACK_PACKAGE_DESCRIPTION
  "Tools and libraries for the archives of a game world: ostrevane-scenery bakes the scenery of
any area into one file per landblock with a manifest of digests, checks determinism under
varied conditions, compares bakes, explains a landblock's bake and draws maps; ostrevane-dat
looks inside an archive; make-demo-world writes a demo world, which the package installs in
/usr/share/ostrevane; scenery-bake-determinism bakes the demo ring twice and compares the runs.
Also the static libraries with their headers and the CMake package Ostrevane.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_CONTACT "Ostrevane developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_SOURCE_GENERATOR "")
# No build directory, no files of the checkout in the .tar.gz: the installed tree alone.
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Ostrevane developers")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The shared libraries the tools link (libssl3's libcrypto, librsvg, libpng, cpp-httplib,
# libstdc++, ...) as dpkg-shlibdeps reads them from the executables.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries' static archives and headers are for a C++ consumer with the same compiler: the
# CMake package finds OpenSSL's libcrypto through its development package.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libssl-dev, g++, cmake, bash-completion")

include(CPack)
