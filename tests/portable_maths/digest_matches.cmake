# Runs the portable maths' digest program on this platform and compares what it prints with the
# lines every build must print.
#   cmake -D RUNNER=<emulator, its words joined by |> -D DIGEST_TOOL=... -D EXPECTED=<file>
#         -P digest_matches.cmake
string(REPLACE "|" ";" runner "${RUNNER}")
execute_process(COMMAND ${runner} "${DIGEST_TOOL}" RESULT_VARIABLE status OUTPUT_VARIABLE printed
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the digest program exited with ${status}:\n${errors}")
endif()
file(READ "${EXPECTED}" expected)
if(NOT printed STREQUAL expected)
  message(FATAL_ERROR "the digests differ from ${EXPECTED}:\n${printed}")
endif()
