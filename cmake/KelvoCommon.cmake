# One target carries the settings every other target shares.
add_library(kelvo_common INTERFACE)
target_compile_features(kelvo_common INTERFACE cxx_std_20)
target_compile_options(kelvo_common INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wconversion -Wsign-conversion
  -Wnull-dereference -Wformat=2)
# Warnings are shown in every build; the presets and CI turn them into
# errors, while a packager's plain build with another compiler still builds.
if(KELVO_WERROR)
  target_compile_options(kelvo_common INTERFACE -Werror)
endif()
target_compile_definitions(kelvo_common INTERFACE
  KELVO_VERSION="${PROJECT_VERSION}")
# The window spells the version its own way, the patch level in two digits:
# " V1.007" for 1.0.7 (KELVO_VERSION_LABEL, for the targets that show it).
if(PROJECT_VERSION_PATCH LESS 10)
  set(KELVO_VERSION_LABEL " V${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}0${PROJECT_VERSION_PATCH}")
else()
  set(KELVO_VERSION_LABEL " V${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}${PROJECT_VERSION_PATCH}")
endif()

if(KELVO_SANITIZE)
  target_compile_options(kelvo_common INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(kelvo_common INTERFACE -fsanitize=address,undefined)
endif()

if(KELVO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KELVO_FUZZ needs clang (use the fuzz preset)")
  endif()
  target_compile_options(kelvo_common INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(kelvo_common INTERFACE -fsanitize=address,undefined)
endif()

# Every test carries one label saying what kind it is, and a test preset of
# that name runs that kind alone:
#   unit     a library's own tests (its tests/ folder): seconds in all
#   e2e      real programs end to end: handheld serve, the agent, kelvo
#   session  the real window played as a user plays it
#   install  the installed tree and a packager's configuration
#   soak     minutes of mixed jobs; left out of the default run
# A folder names its kind once with set(KELVO_TEST_LABEL ...); unit when not.
set(KELVO_TEST_LABELS unit e2e session install soak)

# Without XDG_RUNTIME_DIR Qt makes a runtime folder of its own under $TMPDIR
# and leaves it there; tests get one in the build tree instead, so that the
# suite leaves $TMPDIR as it found it.
set(KELVO_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${KELVO_TEST_RUNTIME_DIR})
file(CHMOD ${KELVO_TEST_RUNTIME_DIR} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

function(kelvo_test_label out given)
  if(given)
    set(label ${given})
  elseif(KELVO_TEST_LABEL)
    set(label ${KELVO_TEST_LABEL})
  else()
    set(label unit)
  endif()
  if(NOT label IN_LIST KELVO_TEST_LABELS)
    message(FATAL_ERROR "test label ${label} is none of ${KELVO_TEST_LABELS}")
  endif()
  set(${out} ${label} PARENT_SCOPE)
endfunction()

# kelvo_add_gtest(NAME [LABEL kind] SOURCES... LIBS ...): a GoogleTest
# executable whose tests CTest runs one by one.
function(kelvo_add_gtest name)
  if(NOT BUILD_TESTING)
    # -DBUILD_TESTING=OFF builds without GoogleTest: tests join through kelvo_add_checks(tests).
    message(FATAL_ERROR "kelvo_add_gtest(${name}) in a build without tests: add its folder with kelvo_add_checks(tests)")
  endif()
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  kelvo_test_label(label "${ARG_LABEL}")
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kelvo_common ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${label}
      ENVIRONMENT_MODIFICATION "XDG_RUNTIME_DIR=set:${KELVO_TEST_RUNTIME_DIR}")
endfunction()

# kelvo_add_test(NAME [LABEL kind] COMMAND...): any other test, labelled the same way.
function(kelvo_add_test name)
  cmake_parse_arguments(ARG "" "LABEL" "COMMAND" ${ARGN})
  kelvo_test_label(label "${ARG_LABEL}")
  add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS ${label}
    ENVIRONMENT_MODIFICATION "XDG_RUNTIME_DIR=set:${KELVO_TEST_RUNTIME_DIR}")
endfunction()

# kelvo_add_fuzzer(NAME SOURCES... LIBS ...): a libFuzzer target, built only with KELVO_FUZZ.
function(kelvo_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(KELVO_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE kelvo_common ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endif()
endfunction()

# kelvo_add_checks(testing tests bench fuzz): the folders beside a library's
# code that hold its test support, unit tests, benchmarks and fuzz targets,
# each added when its build option (BUILD_TESTING, KELVO_BENCHMARKS,
# KELVO_FUZZ) is on; test support when any of them is.
function(kelvo_add_checks)
  foreach(folder IN LISTS ARGN)
    if(folder STREQUAL "testing")
      if(BUILD_TESTING OR KELVO_BENCHMARKS OR KELVO_FUZZ)
        set(wanted ON)
      else()
        set(wanted OFF)
      endif()
    elseif(folder STREQUAL "tests")
      set(wanted ${BUILD_TESTING})
    elseif(folder STREQUAL "bench")
      set(wanted ${KELVO_BENCHMARKS})
    elseif(folder STREQUAL "fuzz")
      set(wanted ${KELVO_FUZZ})
    else()
      message(FATAL_ERROR "kelvo_add_checks: ${folder} is none of testing, tests, bench, fuzz")
    endif()
    if(wanted)
      add_subdirectory(${folder})
    endif()
  endforeach()
endfunction()
