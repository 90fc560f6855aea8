# How the tests' own code is compiled; the program's code is compiled as the
# build type says, in every build.
#
# Every test file includes GoogleTest, whose header alone takes about two
# seconds to read: read once, as a precompiled header, for each test binary.
foreach(tarveld_test_target tarveld_tests dxf_fixture_tests)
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
  foreach(tarveld_test_target tarveld_tests dxf_fixture_tests gtest gtest_main)
    if(TARGET ${tarveld_test_target})
      get_target_property(tarveld_test_imported ${tarveld_test_target} IMPORTED)
    endif()
    if(TARGET ${tarveld_test_target} AND NOT tarveld_test_imported)
      target_compile_options(${tarveld_test_target} PRIVATE -O1)
    endif()
  endforeach()
endif()
