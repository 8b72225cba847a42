# Shared build settings and helpers.

set(PELKA_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)

if(PELKA_FUZZ)
  # Coverage instrumentation for every library; the targets themselves link the fuzzer driver.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(PELKA_SANITIZE AND PELKA_TSAN)
  message(FATAL_ERROR "PELKA_SANITIZE and PELKA_TSAN cannot be combined: use the asan or tsan preset")
endif()
if(PELKA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(PELKA_TSAN)
  # Data races and lock-order inversions in the threaded code (workers, the loop, the channels).
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# pelka_library(NAME DIR [SUBDIRS dir...] [DEPS target...] [PRIVATE_DEPS target...])
# One static library per source folder: every .cpp directly in DIR (and in the listed SUBDIRS).
# New files are picked up at the next build without editing this list.
function(pelka_library name dir)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  set(globs ${dir}/*.cpp)
  foreach(sub ${ARG_SUBDIRS})
    list(APPEND globs ${dir}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  if(NOT sources)
    # A folder that has no code yet: an interface library, so that dependants still configure.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${PELKA_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# pelka_test(NAME DIR [DEPS target...]): one GoogleTest program from every *_test.cpp under DIR.
function(pelka_test name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*_test.cpp ${dir}/*_fixture.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${PELKA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    PELKA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" PELKA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Programs whose code runs threads carry the label "threaded" (the tsan run takes those).
  set(properties TIMEOUT 120)
  if(name IN_LIST PELKA_THREADED_TESTS)
    list(APPEND properties LABELS threaded)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# pelka_program_from_file(SRC OUT_NAME [DEFAULT_DEPS ...]): one program per source file in bench/
# and fuzz/; the file SRC's folder/<name>.deps (optional) lists its libraries, one per line.
function(pelka_program_from_file src out_name)
  cmake_parse_arguments(ARG "" "" "DEFAULT_DEPS" ${ARGN})
  get_filename_component(name ${src} NAME_WE)
  get_filename_component(dir ${src} DIRECTORY)
  set(deps ${ARG_DEFAULT_DEPS})
  if(EXISTS ${dir}/${name}.deps)
    file(STRINGS ${dir}/${name}.deps deps)
  endif()
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE ${deps})
  set(${out_name} ${name} PARENT_SCOPE)
endfunction()
