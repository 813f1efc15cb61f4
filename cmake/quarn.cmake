# Helpers every folder uses, so each CMakeLists.txt stays a short list of sources.

# Static libraries, or shared ones with QUARN_SHARED_LIBS.
if(QUARN_SHARED_LIBS)
  set(QUARN_LIBRARY_KIND SHARED)
else()
  set(QUARN_LIBRARY_KIND STATIC)
endif()

# quarn_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A library whose public headers sit in include/ beside its CMakeLists.txt.
function(quarn_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} ${QUARN_LIBRARY_KIND} ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                       PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Test programs. A program runs the cases of many folders: ctest runs each folder's cases as one
# entry, in one process (the program's --area switch, cmake/test_main.cpp), so a case pays no
# process start of its own and a library links one program instead of one per folder.
set(QUARN_TEST_TIMEOUT 1200 CACHE STRING "Seconds one ctest entry (a folder's cases) may run")

# One ctest entry TEST running PROGRAM with ARGS, labelled LABELS (unit when empty).
function(_quarn_test_entry test program args labels)
  if(NOT labels)
    set(labels unit)
  endif()
  add_test(NAME ${test} COMMAND ${program} ${args})
  set_tests_properties(${test} PROPERTIES LABELS "${labels}" TIMEOUT ${QUARN_TEST_TIMEOUT})
endfunction()

# quarn_test(NAME SOURCES ... [LIBS ...] [LABELS window|gpu ...])
# A GoogleTest program of its own, run by ctest as the one entry NAME (`ctest -R NAME`).
# Tests labelled window or gpu are run by scripts/test under Xvfb.
function(quarn_test name)
  if(NOT QUARN_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} quarn_test_main)
  _quarn_test_entry(${name} ${name} "" "${ARG_LABELS}")
endfunction()

# quarn_fuzz(NAME SOURCES ... [LIBS ...]): a libFuzzer target, built only in the fuzz build.
# Its seed corpus is the folder named NAME under fuzz/corpus beside the sources, if any.
function(quarn_fuzz name)
  if(NOT QUARN_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  set_property(GLOBAL APPEND PROPERTY QUARN_FUZZERS ${name})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers/corpus)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name}
         ${CMAKE_BINARY_DIR}/fuzzers/corpus/${name}.seed SYMBOLIC)
  endif()
endfunction()

# quarn_bench(NAME SOURCES ... [LIBS ...]): a Google Benchmark program, built with QUARN_BENCH=ON.
function(quarn_bench name)
  if(NOT QUARN_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benches)
endfunction()

# quarn_pch_flags(TARGET): what a target using a precompiled header needs. Clang's keeps no time
# stamps, or one restored from the compiler cache would be refused as older than its sources; the
# cache serves such sources only when told to trust the precompiled header.
function(quarn_pch_flags target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "env;CCACHE_SLOPPINESS=pch_defines,time_macros;${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()
endfunction()

# quarn_test_dirs(PREFIX LIBS ...): the test folders under tests/. Each folder is the ctest entry
# PREFIX_<folder> (`ctest -R PREFIX_<folder>`, or `-R PREFIX` for all) and the target
# PREFIX_<folder>, which takes the folder's own links, include folders and definitions as a
# program would. The folders' cases make one program, PREFIX_tests (each folder an object
# library in it); a folder with a file named LABELS (its CTest labels: window, gpu; or unit) is a
# program of its own, for cases that need a process apart (a display, process-wide sanitizer
# settings), and a folder with a file named PROCESS_PER_CASE runs each case in a process of its
# own (cases that rely on fresh process-wide state). A folder with a file named SHARDS holding a
# number N is N entries, PREFIX_<folder>_0 .. _<N-1>, each running its share of the folder's cases
# (GoogleTest's sharding), so ctest runs a long folder's cases side by side. A folder with a file
# named COST holding a number is that many seconds an entry (each shard) under the sanitizers:
# ctest starts the costly entries first when it has no times of an earlier run (a fresh clone),
# so the longest do not start last on few cores. Tests also see the library's src/, and each
# file its own folder.
function(quarn_test_dirs prefix)
  if(NOT QUARN_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB _dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/tests/*)
  set(_shared_areas "")
  foreach(_dir IN LISTS _dirs)
    if(NOT IS_DIRECTORY ${_dir})
      continue()
    endif()
    get_filename_component(_area ${_dir} NAME)
    file(GLOB _srcs CONFIGURE_DEPENDS ${_dir}/*.cpp)
    if(NOT _srcs)
      continue()
    endif()
    if(EXISTS ${_dir}/LABELS)
      file(STRINGS ${_dir}/LABELS _labels)
      quarn_test(${prefix}_${_area} SOURCES ${_srcs} LIBS ${ARG_LIBS} LABELS ${_labels})
      _quarn_test_cost(${_dir} ${prefix}_${_area})
      target_include_directories(${prefix}_${_area} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${_dir})
    else()
      add_library(${prefix}_${_area} OBJECT ${_srcs})
      target_link_libraries(${prefix}_${_area} PRIVATE ${ARG_LIBS} quarn_test_main)
      target_include_directories(${prefix}_${_area} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
      if(TARGET quarn_test_pch)
        target_precompile_headers(${prefix}_${_area} REUSE_FROM quarn_test_pch)
        quarn_pch_flags(${prefix}_${_area})
      endif()
      set_property(SOURCE ${_srcs} APPEND PROPERTY INCLUDE_DIRECTORIES ${_dir})
      list(APPEND _shared_areas ${_area})
    endif()
  endforeach()
  if(_shared_areas)
    # The folders' objects, and (through the object libraries) what each folder links.
    list(TRANSFORM _shared_areas PREPEND ${prefix}_ OUTPUT_VARIABLE _objects)
    add_executable(${prefix}_tests)
    target_link_libraries(${prefix}_tests PRIVATE ${_objects} ${ARG_LIBS} quarn_test_main)
    foreach(_area IN LISTS _shared_areas)
      set(_args --area=${_area})
      if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/${_area}/PROCESS_PER_CASE)
        list(APPEND _args --process-per-case)
      endif()
      set(_shards_file ${CMAKE_CURRENT_SOURCE_DIR}/tests/${_area}/SHARDS)
      set(_entries "")
      if(EXISTS ${_shards_file})
        file(STRINGS ${_shards_file} _shards LIMIT_COUNT 1)
        math(EXPR _last "${_shards} - 1")
        foreach(_i RANGE ${_last})
          _quarn_test_entry(${prefix}_${_area}_${_i} ${prefix}_tests "${_args}" "")
          set_tests_properties(${prefix}_${_area}_${_i} PROPERTIES
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${_shards};GTEST_SHARD_INDEX=${_i}")
          list(APPEND _entries ${prefix}_${_area}_${_i})
        endforeach()
      else()
        _quarn_test_entry(${prefix}_${_area} ${prefix}_tests "${_args}" "")
        list(APPEND _entries ${prefix}_${_area})
      endif()
      _quarn_test_cost(${CMAKE_CURRENT_SOURCE_DIR}/tests/${_area} ${_entries})
    endforeach()
  endif()
endfunction()

# The ctest entries ARGN of the test folder DIR cost what its file COST says, if it has one.
function(_quarn_test_cost dir)
  if(EXISTS ${dir}/COST)
    file(STRINGS ${dir}/COST _cost LIMIT_COUNT 1)
    set_tests_properties(${ARGN} PROPERTIES COST ${_cost})
  endif()
endfunction()

# quarn_fuzz_instrument(FUZZERS ...): the fuzz targets and everything they link carry the
# fuzzer's coverage instrumentation and are optimised as fuzzing wants (-O1), in the same build
# as the tests: the libraries are compiled once for both. A test program linking an instrumented
# library runs as usual (the sanitizer runtime answers the coverage hooks).
function(quarn_fuzz_instrument)
  _quarn_link_closure(_built ${ARGN})
  foreach(_t IN LISTS _built)
    get_target_property(_type ${_t} TYPE)
    if(_type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${_t} PRIVATE -fsanitize=fuzzer-no-link -O1)
    endif()
  endforeach()
endfunction()

# quarn_check_only(): every target is only checked: its sources go through the compiler with
# -fsyntax-only and nothing is linked (cmake/syntax-only.sh, cmake/no-link.sh).
function(quarn_check_only)
  _quarn_all_targets(${PROJECT_SOURCE_DIR} _all)
  foreach(_t IN LISTS _all)
    get_target_property(_type ${_t} TYPE)
    if(NOT _type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    set_target_properties(${_t} PROPERTIES
      C_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/syntax-only.sh
      CXX_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/syntax-only.sh
      RULE_LAUNCH_LINK ${PROJECT_SOURCE_DIR}/cmake/no-link.sh)
  endforeach()
endfunction()

# The targets defined in DIR and the folders below it.
function(_quarn_all_targets dir out)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    _quarn_all_targets(${_sub} _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# The project's targets among ARGN and everything they link, directly or not.
function(_quarn_link_closure out)
  set(_seen "")
  set(_todo ${ARGN})
  while(_todo)
    list(POP_FRONT _todo _t)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _t "${_t}")
    if(NOT TARGET "${_t}" OR _t IN_LIST _seen)
      continue()
    endif()
    get_target_property(_imported ${_t} IMPORTED)
    if(_imported)
      continue()
    endif()
    list(APPEND _seen ${_t})
    get_target_property(_type ${_t} TYPE)
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_deps ${_t} LINK_LIBRARIES)
      if(_deps)
        list(APPEND _todo ${_deps})
      endif()
    endif()
    get_target_property(_deps ${_t} INTERFACE_LINK_LIBRARIES)
    if(_deps)
      list(APPEND _todo ${_deps})
    endif()
  endwhile()
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()
