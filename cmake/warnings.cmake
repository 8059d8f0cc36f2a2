# Project-wide compile options, attached to every project target through ostrevane_options: the
# project's own code, never the packages it uses (their headers are system headers). Installed
# with the libraries (cmake/install.cmake) as Ostrevane::options: what changes results or the
# ABI (-ffp-contract=off, 64-bit file offsets, SSE2 arithmetic) reaches a consumer's code too;
# the warnings stay the project's own.
add_library(ostrevane_options INTERFACE)
add_library(ostrevane::options ALIAS ostrevane_options)
set_target_properties(ostrevane_options PROPERTIES EXPORT_NAME options)
set_property(GLOBAL APPEND PROPERTY OSTREVANE_INSTALLED_LIBRARIES ostrevane_options)
# The warnings C and C++ share (the C interface's test in C takes them too): conversions that lose
# or reinterpret a value, names that hide others. C++ adds casts that say nothing of their intent.
set(OSTREVANE_WARNINGS -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)
target_compile_options(ostrevane_options INTERFACE
  "$<BUILD_INTERFACE:${OSTREVANE_WARNINGS};-Wold-style-cast>")
if(OSTREVANE_WARNINGS_AS_ERRORS)
  target_compile_options(ostrevane_options INTERFACE $<BUILD_INTERFACE:-Werror>)
endif()
# Floating point is part of the output: no fused multiply-add, no reassociation. The sources whose
# arithmetic reaches the output forbid contraction themselves too
# (portable_maths/strict_floating_point.h); the hostile-flags preset leaves this flag out and
# allows contraction everywhere, to check that they do.
option(OSTREVANE_FP_CONTRACT_OFF "Compile with -ffp-contract=off" ON)
if(OSTREVANE_FP_CONTRACT_OFF)
  target_compile_options(ostrevane_options INTERFACE -ffp-contract=off)
endif()
# 32-bit Linux: 64-bit file offsets, directory positions and inode numbers, as on 64-bit systems
# (without them, reading a directory of a file system with 64-bit inode numbers fails).
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND NOT WIN32)
  target_compile_definitions(ostrevane_options INTERFACE _FILE_OFFSET_BITS=64)
endif()
# 32-bit x86: SSE2 arithmetic, not the x87 unit, whose extended precision and double rounding
# change results (portable_maths/strict_floating_point.h stops a build without it). Every x86
# processor since about 2003 has SSE2.
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86|X86)$")
  target_compile_options(ostrevane_options INTERFACE -msse2 -mfpmath=sse)
endif()
# The sanitizers' flags, in variables for the C interface's test in C too, which cannot take
# ostrevane_options (its warnings include C++-only ones).
set(OSTREVANE_SANITIZER_COMPILE_OPTIONS "")
set(OSTREVANE_SANITIZER_LINK_OPTIONS "")
if(OSTREVANE_SANITIZE AND OSTREVANE_THREAD_SANITIZE)
  message(FATAL_ERROR "OSTREVANE_THREAD_SANITIZE and OSTREVANE_SANITIZE exclude each other")
elseif(OSTREVANE_SANITIZE)
  set(OSTREVANE_SANITIZER_COMPILE_OPTIONS
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  set(OSTREVANE_SANITIZER_LINK_OPTIONS -fsanitize=address,undefined)
elseif(OSTREVANE_THREAD_SANITIZE)
  set(OSTREVANE_SANITIZER_COMPILE_OPTIONS -fsanitize=thread -fno-omit-frame-pointer)
  set(OSTREVANE_SANITIZER_LINK_OPTIONS -fsanitize=thread)
endif()
target_compile_options(ostrevane_options INTERFACE ${OSTREVANE_SANITIZER_COMPILE_OPTIONS})
target_link_options(ostrevane_options INTERFACE ${OSTREVANE_SANITIZER_LINK_OPTIONS})
if(OSTREVANE_BUILD_FUZZERS)
  # Coverage feedback for libFuzzer in every project target; the fuzz targets link the fuzzer.
  target_compile_options(ostrevane_options INTERFACE -fsanitize=fuzzer-no-link)
  target_link_options(ostrevane_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Adds a library target of the project with its alias ostrevane::NAME; without SOURCES, a
# header-only library. DEPS are what its public headers need (consumers get them too),
# PRIVATE_DEPS what only its sources use (a header-only package among them as
# $<BUILD_INTERFACE:...>: an installed static library needs nothing of it). Every such library
# is installed (cmake/install.cmake) as Ostrevane::NAME, with the headers beside its sources (not
# those of internal/) in include/ostrevane/<folder>/.
function(ostrevane_library name)
  cmake_parse_arguments(arg "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(arg_SOURCES)
    add_library(ostrevane_${name} STATIC ${arg_SOURCES})
    set(scope PUBLIC)
  else()
    add_library(ostrevane_${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  add_library(ostrevane::${name} ALIAS ostrevane_${name})
  target_include_directories(ostrevane_${name} ${scope}
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/ostrevane>)
  set_target_properties(ostrevane_${name} PROPERTIES EXPORT_NAME ${name})
  set_property(GLOBAL APPEND PROPERTY OSTREVANE_INSTALLED_LIBRARIES ostrevane_${name})
  set_property(GLOBAL APPEND PROPERTY OSTREVANE_HEADER_FOLDERS ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(ostrevane_${name} ${scope} ostrevane::options ${arg_DEPS})
  if(arg_PRIVATE_DEPS)
    target_link_libraries(ostrevane_${name} PRIVATE ${arg_PRIVATE_DEPS})
  endif()
endfunction()
