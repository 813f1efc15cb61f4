# Bad arguments get a clear message and a non-zero exit, never a crash or a half-written file.
set(cases
  "2|usage: gfx-glyph-dump|"
  "2|usage: gfx-glyph-dump|A"
  "2|zoom must be a whole number from 1 to 24|A,/tmp/unused.png,abc"
  "2|zoom must be a whole number from 1 to 24|A,/tmp/unused.png,0"
  "2|zoom must be a whole number from 1 to 24|A,/tmp/unused.png,25"
  "1|gfx-glyph-dump: png: cannot write /nonexistent/dir/out.png|A,/nonexistent/dir/out.png")
foreach(case IN LISTS cases)
  # Fields are split by "|", arguments by ",": a ";" would split the case list itself.
  string(REPLACE "," ";" case "${case}")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 want_rc)
  list(GET parts 1 want_text)
  set(args "")
  list(LENGTH parts n)
  if(n GREATER 2)
    list(SUBLIST parts 2 -1 args)
  endif()
  execute_process(COMMAND ${EXE} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL want_rc)
    message(FATAL_ERROR "args '${args}': exit ${rc}, expected ${want_rc}: ${err}")
  endif()
  string(FIND "${err}" "${want_text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "args '${args}': stderr '${err}' lacks '${want_text}'")
  endif()
endforeach()
