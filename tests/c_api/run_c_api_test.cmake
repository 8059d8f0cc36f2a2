# Prepares what the C interface's test compares with, then runs it: the demo world made by
# make-demo-world, the tools' bakes of it and their failures, ostrevane-dat's documents.
#   cmake -D DEMO_WORLD_TOOL=... -D SCENERY_TOOL=... -D DAT_TOOL=... -D TEST_PROGRAM=...
#         -D WORK_DIR=... -P run_c_api_test.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(portal "${WORK_DIR}/world/client_portal.dat")
set(cell "${WORK_DIR}/world/client_cell_1.dat")

# Runs a tool that must succeed; its standard output goes to OUTPUT when given.
function(run_tool)
  cmake_parse_arguments(arg "" "OUTPUT" "COMMAND" ${ARGN})
  if(arg_OUTPUT)
    execute_process(COMMAND ${arg_COMMAND} RESULT_VARIABLE status ERROR_VARIABLE errors
      OUTPUT_FILE "${WORK_DIR}/${arg_OUTPUT}")
  else()
    execute_process(COMMAND ${arg_COMMAND} RESULT_VARIABLE status ERROR_VARIABLE errors
      OUTPUT_QUIET)
  endif()
  if(NOT status EQUAL 0)
    list(JOIN arg_COMMAND " " shown)
    message(FATAL_ERROR "${shown} exited with ${status}:\n${errors}")
  endif()
endfunction()

# Runs a tool that must fail, its standard error into WORK_DIR/NAME.
function(run_failing name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_QUIET
    ERROR_FILE "${WORK_DIR}/${name}")
  if(status EQUAL 0)
    list(JOIN ARGN " " shown)
    message(FATAL_ERROR "${shown} succeeded where it must fail")
  endif()
endfunction()

run_tool(COMMAND "${DEMO_WORLD_TOOL}" "${WORK_DIR}/world")
run_tool(COMMAND "${SCENERY_TOOL}" bake --quiet --jobs 1 --portal "${portal}" --cell "${cell}"
  --out "${WORK_DIR}/tool-six")
run_tool(COMMAND "${SCENERY_TOOL}" bake --quiet --all --jobs 2 --maths portable --floats exact
  --portal "${portal}" --cell "${cell}" --out "${WORK_DIR}/tool-exact")
run_tool(COMMAND "${DAT_TOOL}" show "${portal}" 0x13000000 OUTPUT show-region.json)
run_tool(COMMAND "${DAT_TOOL}" show --compact "${portal}" 0x02000005 OUTPUT show-setup.json)
run_tool(COMMAND "${DAT_TOOL}" show "${cell}" 0xA9B4FFFF OUTPUT show-landblock.json)

run_failing(missing-portal.txt "${SCENERY_TOOL}" bake --portal "${WORK_DIR}/missing/client_portal.dat"
  --cell "${cell}" --out "${WORK_DIR}/unused")
run_failing(missing-cell.txt "${SCENERY_TOOL}" bake --portal "${portal}"
  --cell "${WORK_DIR}/missing/client_cell_1.dat" --out "${WORK_DIR}/unused")
run_failing(swapped.txt "${SCENERY_TOOL}" bake --portal "${cell}" --cell "${portal}"
  --out "${WORK_DIR}/unused")
run_failing(under-file.txt "${SCENERY_TOOL}" bake --portal "${portal}" --cell "${cell}"
  --out "${WORK_DIR}/world/client_portal.dat/bake")
file(WRITE "${WORK_DIR}/foreign/notes.txt" "mine\n")
run_failing(foreign.txt "${SCENERY_TOOL}" bake --portal "${portal}" --cell "${cell}"
  --out "${WORK_DIR}/foreign")
run_failing(show-missing.txt "${DAT_TOOL}" show "${portal}" 0x12FFFFFF)

execute_process(COMMAND "${TEST_PROGRAM}" "${WORK_DIR}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "c_api_test exited with ${status}; its work is kept in ${WORK_DIR}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
