# Runs the tools as a user would, on this platform: make-demo-world writes the demo world, then
# ostrevane-scenery bakes its ring with the portable maths; the manifest up to its maths row
# (which holds the SHA-256 of every landblock file) must have the SHA-256 obtained on Linux.
#   cmake -D RUNNER=<emulator, its words joined by |> -D DEMO_WORLD_TOOL=... -D SCENERY_TOOL=...
#         -D WORK_DIR=... -D EXPECTED_SHA256=... -P portable_ring_bake.cmake
string(REPLACE "|" ";" runner "${RUNNER}")

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

execute_process(
  COMMAND ${runner} "${DEMO_WORLD_TOOL}" "${WORK_DIR}/world"
  RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make-demo-world exited with ${status}:\n${errors}")
endif()

execute_process(
  COMMAND ${runner} "${SCENERY_TOOL}" bake --maths portable --quiet
          --jobs 1 --portal "${WORK_DIR}/world/client_portal.dat"
          --cell "${WORK_DIR}/world/client_cell_1.dat"
          --out "${WORK_DIR}/bake"
  RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ostrevane-scenery bake exited with ${status}:\n${errors}")
endif()

file(GLOB landblock_files "${WORK_DIR}/bake/0x*.scenery.jsonl")
list(LENGTH landblock_files count)
if(NOT count EQUAL 169)
  message(FATAL_ERROR "expected the ring's 169 landblock files, found ${count}")
endif()
# The manifest up to its maths row: the provenance rows below it name this machine's paths,
# compiler and C library.
file(READ "${WORK_DIR}/bake/manifest.tsv" manifest)
string(FIND "${manifest}" "\nmaths\tportable\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the manifest has no maths row 'portable':\n${manifest}")
endif()
math(EXPR length "${at} + 16")
string(SUBSTRING "${manifest}" 0 ${length} head)
string(SHA256 digest "${head}")
if(NOT digest STREQUAL EXPECTED_SHA256)
  message(FATAL_ERROR
    "the manifest's SHA-256 up to its maths row is ${digest}, not ${EXPECTED_SHA256}:\n${manifest}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
