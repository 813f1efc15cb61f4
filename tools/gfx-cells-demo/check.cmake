# The default output matches the golden file; bad arguments end with status 2, a reason on
# standard error and nothing on standard output.
execute_process(COMMAND ${EXE} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
file(READ ${GOLDEN} want)
if(NOT rc EQUAL 0 OR NOT out STREQUAL want)
  message(FATAL_ERROR "status ${rc}; output differs from ${GOLDEN}:\n${out}")
endif()
foreach(args "--nope" "40" "0;10" "10;x" "10;1001" "1;2;3")
  execute_process(COMMAND ${EXE} ${args} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "^gfx-cells-demo: ")
    message(FATAL_ERROR "args '${args}': status ${rc}, stdout '${out}', stderr '${err}'")
  endif()
endforeach()
