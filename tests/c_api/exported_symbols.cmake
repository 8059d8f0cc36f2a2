# The symbols libostrevane.so exports are the functions its header declares, no more and no
# fewer: nothing of the static libraries linked into it leaks out.
#   cmake -D NM=... -D LIBRARY=... -D HEADER=... -P exported_symbols.cmake
execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}" RESULT_VARIABLE status
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} -D --defined-only ${LIBRARY} exited with ${status}:\n${errors}")
endif()
# "ADDRESS TYPE NAME[@VERSION]" per line; absolute symbols (type A) name version nodes.
string(REGEX MATCHALL "[0-9a-fA-F]+ [^A \n] [^\n]+" rows "${listing}")
set(exported "")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^[0-9a-fA-F]+ . ([^@]+).*$" "\\1" name "${row}")
  list(APPEND exported "${name}")
endforeach()
list(SORT exported)

file(READ "${HEADER}" header)
string(REGEX MATCHALL "OSTREVANE_API[^;(]*[ *](ostrevane_[a-z_0-9]+)\\(" declarations "${header}")
set(declared "")
foreach(declaration IN LISTS declarations)
  string(REGEX REPLACE "^.*[ *](ostrevane_[a-z_0-9]+)\\($" "\\1" name "${declaration}")
  list(APPEND declared "${name}")
endforeach()
list(SORT declared)

if(NOT declared)
  message(FATAL_ERROR "no function declared with OSTREVANE_API in ${HEADER}")
endif()
if(NOT exported STREQUAL declared)
  list(JOIN exported "\n  " exported_text)
  list(JOIN declared "\n  " declared_text)
  message(FATAL_ERROR "${LIBRARY} exports\n  ${exported_text}\nbut ${HEADER} declares\n  "
    "${declared_text}")
endif()
