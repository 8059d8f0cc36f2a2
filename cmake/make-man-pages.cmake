# Writes the man pages of one tool into OUT_DIR with help2man: NAME.1 from `TOOL --help`, and
# NAME-SUBCOMMAND.1 from `TOOL SUBCOMMAND --help` for every subcommand the tool's --help lists.
#   cmake -DTOOL=path -DNAME=tool -DVERSION=x.y.z -DHELP2MAN=path -DOUT_DIR=dir -P make-man-pages.cmake
# help2man runs a program with --help: each subcommand gets a small script in OUT_DIR/../programs
# that runs the tool with the subcommand's name before its arguments.
cmake_minimum_required(VERSION 3.25)

# The first line of `COMMAND --help` (its description) in `out_description`, the subcommands it
# lists in `out_subcommands`.
function(read_help out_description out_subcommands)
  execute_process(COMMAND ${ARGN} --help OUTPUT_VARIABLE help RESULT_VARIABLE status
    ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} --help failed (${status}): ${error}")
  endif()
  string(REPLACE ";" "," help "${help}")
  string(REGEX REPLACE "\n" ";" lines "${help}")
  list(GET lines 0 description)
  set(subcommands "")
  set(section "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z][A-Za-z ]*):$")
      set(section "${CMAKE_MATCH_1}")
    elseif(section STREQUAL "Subcommands" AND line MATCHES "^  ([a-z][a-z0-9-]*)")
      list(APPEND subcommands "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  string(REGEX REPLACE "[.]$" "" description "${description}")
  set(${out_description} "${description}" PARENT_SCOPE)
  set(${out_subcommands} "${subcommands}" PARENT_SCOPE)
endfunction()

function(write_page program name description)
  execute_process(
    COMMAND ${HELP2MAN} --no-info --section=1 --version-string=${VERSION}
            "--name=${description}" "--output=${OUT_DIR}/${name}.1" ${program}
    RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "help2man ${name} failed (${status}): ${error}")
  endif()
endfunction()

read_help(description subcommands ${TOOL})
write_page(${TOOL} ${NAME} "${description}")

set(programs ${OUT_DIR}/../programs)
file(MAKE_DIRECTORY ${programs})
foreach(subcommand IN LISTS subcommands)
  set(program ${programs}/${NAME}-${subcommand})
  file(WRITE ${program} "#!/bin/sh\nexec '${TOOL}' ${subcommand} \"$@\"\n")
  file(CHMOD ${program} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  read_help(sub_description nested ${TOOL} ${subcommand})
  write_page(${program} ${NAME}-${subcommand} "${sub_description}")
endforeach()
