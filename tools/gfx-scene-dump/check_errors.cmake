# Bad arguments end with status 2 and a one-line reason on standard error, nothing on stdout.
foreach(args "--nope" "--tolerance;abc" "--tolerance" "--tolerance;1e999")
  execute_process(COMMAND ${EXE} ${args} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "^gfx-scene-dump: ")
    message(FATAL_ERROR "args '${args}': status ${rc}, stdout '${out}', stderr '${err}'")
  endif()
endforeach()
