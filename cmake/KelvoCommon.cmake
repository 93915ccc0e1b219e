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

# kelvo_add_gtest(NAME SOURCES... LIBS ...): a GoogleTest executable run by CTest.
function(kelvo_add_gtest name)
  if(NOT BUILD_TESTING)
    # -DBUILD_TESTING=OFF builds without GoogleTest: tests join under if(BUILD_TESTING).
    message(FATAL_ERROR "kelvo_add_gtest(${name}) in a build without tests: add its folder under if(BUILD_TESTING)")
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kelvo_common ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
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

# kelvo_add_checks(tests bench fuzz): the folders beside a library's code
# that hold its unit tests, benchmarks and fuzz targets, each added when its
# build option (BUILD_TESTING, KELVO_BENCHMARKS, KELVO_FUZZ) is on.
function(kelvo_add_checks)
  foreach(folder IN LISTS ARGN)
    if(folder STREQUAL "tests")
      set(wanted ${BUILD_TESTING})
    elseif(folder STREQUAL "bench")
      set(wanted ${KELVO_BENCHMARKS})
    elseif(folder STREQUAL "fuzz")
      set(wanted ${KELVO_FUZZ})
    else()
      message(FATAL_ERROR "kelvo_add_checks: ${folder} is none of tests, bench, fuzz")
    endif()
    if(wanted)
      add_subdirectory(${folder})
    endif()
  endforeach()
endfunction()
