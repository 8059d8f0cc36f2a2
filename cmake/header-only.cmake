# Finds a header-only package and returns with its target usable.
#
#   ostrevane_find_header_only(PACKAGE TARGET [VERSION])
#
# When cross-compiling, the package comes from the build machine's packages, and its include
# directory (/usr/include) also holds the build machine's C library: put on the include path as
# the package says (-isystem), it would shadow the target's own C headers. Its directories are
# searched after the target's system headers instead (-idirafter).
macro(ostrevane_find_header_only package target)
  find_package(${package} ${ARGN} REQUIRED)
  get_target_property(ostrevane_header_dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(CMAKE_CROSSCOMPILING AND ostrevane_header_dirs)
    set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES "")
    foreach(ostrevane_header_dir IN LISTS ostrevane_header_dirs)
      set_property(TARGET ${target} APPEND PROPERTY INTERFACE_COMPILE_OPTIONS
        "SHELL:-idirafter ${ostrevane_header_dir}")
    endforeach()
  endif()
endmacro()
