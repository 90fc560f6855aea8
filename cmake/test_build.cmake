# How the tests' own code is compiled; the program's code is compiled as the
# build type says, in every build.
#
# Every test file includes GoogleTest, whose header alone takes about two
# seconds to read: read once, as a precompiled header, for each test binary
# (but dxf_fixture_tests in a unity build, below, which is one batch: there
# the header is read once anyway).
option(TARVELD_UNITY_TESTS "Compile the test files in batches (a unity build)" OFF)
set(tarveld_pch_targets tarveld_tests)
if(NOT TARVELD_UNITY_TESTS)
  list(APPEND tarveld_pch_targets dxf_fixture_tests)
endif()
foreach(tarveld_test_target ${tarveld_pch_targets})
  if(TARGET ${tarveld_test_target})
    target_precompile_headers(${tarveld_test_target} PRIVATE <gtest/gtest.h>)
  endif()
endforeach()

# In the sanitizer build the tests and GoogleTest are compiled at -O1, the
# optimisation the sanitizers' own guides give for their checks; at -O2 with
# the sanitizers their code took more than half the build. So too in a cross
# build, whose tests run elsewhere (under Wine): their warnings at
# full optimisation are those of the native build, which compiles the same
# files. The program's own code, which the tests are for, keeps the build
# type's optimisation.
if(TARVELD_SANITIZE OR CMAKE_CROSSCOMPILING)
  foreach(tarveld_test_target tarveld_tests dxf_fixture_tests dxf_test_support gtest gtest_main)
    if(TARGET ${tarveld_test_target})
      get_target_property(tarveld_test_imported ${tarveld_test_target} IMPORTED)
    endif()
    if(TARGET ${tarveld_test_target} AND NOT tarveld_test_imported)
      target_compile_options(${tarveld_test_target} PRIVATE -O1)
    endif()
  endforeach()
endif()

# Where the fuzzers are built beside the tests (the preset asan-fuzz), the
# fuzzers' coverage is for the code they run, the program's: the tests and
# GoogleTest are built without it, as in the preset asan. GoogleTest itself,
# which only reports on the tests, is compiled there without optimisation,
# in a third of the time.
if(TARVELD_FUZZ)
  foreach(tarveld_test_target tarveld_tests dxf_fixture_tests dxf_test_support gtest gtest_main)
    if(TARGET ${tarveld_test_target})
      get_target_property(tarveld_test_imported ${tarveld_test_target} IMPORTED)
    endif()
    if(TARGET ${tarveld_test_target} AND NOT tarveld_test_imported)
      target_compile_options(${tarveld_test_target} PRIVATE -fno-sanitize=fuzzer-no-link)
    endif()
  endforeach()
  foreach(tarveld_test_target gtest gtest_main)
    if(TARGET ${tarveld_test_target})
      target_compile_options(${tarveld_test_target} PRIVATE -O0)
    endif()
  endforeach()
endif()

# TARVELD_UNITY_TESTS: the test files compiled a batch at a time, the headers
# that every one of them reads (GoogleTest, the JSON library, the standard
# library's) read and their templates instantiated once a batch rather than
# once a file. The CI legs that build the tests again (the sanitizers, the
# Windows build) turn it on; a developer's build and the README's compile each
# file on its own, so a warning is always shown against the one file that has
# it. A batch is one translation unit: helpers at namespace scope in two test
# files must not share a name (the compiler says so when they do). The files
# that keep a name of their own that others use too are left out of the
# batches.
set(TARVELD_UNITY_TESTS_BATCH 12 CACHE STRING "Test files in a batch of TARVELD_UNITY_TESTS")
if(TARVELD_UNITY_TESTS)
  foreach(tarveld_test_target tarveld_tests dxf_fixture_tests)
    if(TARGET ${tarveld_test_target})
      set_target_properties(${tarveld_test_target} PROPERTIES
        UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TARVELD_UNITY_TESTS_BATCH})
    endif()
  endforeach()
  # Their alias `lines` is a variable's name in other test files.
  set_source_files_properties(src/dxf/dxf_cad_test.cc src/dxf/dxf_count_test.cc
    TARGET_DIRECTORY tarveld_tests PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endif()
