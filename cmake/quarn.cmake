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

# quarn_test(NAME SOURCES ... [LIBS ...] [LABELS window|gpu ...])
# A GoogleTest program; its cases show up in ctest as "NAME:Suite.Case", so `ctest -R NAME` selects them.
# Tests labelled window or gpu are run by scripts/test under Xvfb.
function(quarn_test name)
  if(NOT QUARN_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE QUARN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             QUARN_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(_labels unit)
  if(ARG_LABELS)
    set(_labels ${ARG_LABELS})
  endif()
  # Listing a test program's cases starts it under the sanitizers; on a busy machine that can take
  # far longer than the default five seconds, which would fail the whole run.
  gtest_discover_tests(${name} TEST_PREFIX "${name}:" DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES LABELS "${_labels}" TIMEOUT 120)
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

# quarn_test_dirs(PREFIX LIBS ...): every folder under tests/ becomes one test program
# PREFIX_<folder> built from the folder's *.cpp files. A file named LABELS in the folder lists
# its CTest labels (window, gpu); the default label is unit. Tests also see the library's src/.
function(quarn_test_dirs prefix)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB _dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/tests/*)
  foreach(_dir IN LISTS _dirs)
    if(NOT IS_DIRECTORY ${_dir})
      continue()
    endif()
    get_filename_component(_area ${_dir} NAME)
    file(GLOB _srcs CONFIGURE_DEPENDS ${_dir}/*.cpp)
    if(NOT _srcs)
      continue()
    endif()
    set(_labels "")
    if(EXISTS ${_dir}/LABELS)
      file(STRINGS ${_dir}/LABELS _labels)
    endif()
    quarn_test(${prefix}_${_area} SOURCES ${_srcs} LIBS ${ARG_LIBS} LABELS ${_labels})
    if(TARGET ${prefix}_${_area})
      target_include_directories(${prefix}_${_area} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${_dir})
    endif()
  endforeach()
endfunction()
