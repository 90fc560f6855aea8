# Sanitizer builds. Included before any target is defined, so that every
# target, GoogleTest (built from source) included, gets the same flags: a part
# built without them is a part whose faults go unseen. The test preset asan
# (CMakePresets.json) sets exitcode=86 for both, so that a report in the
# program that the tests run is never taken for one of its own exit statuses.
option(TARVELD_SANITIZE
       "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TARVELD_FUZZ "Build the libFuzzer targets in fuzz/ (clang only; sanitizers on)" OFF)

if(TARVELD_SANITIZE OR TARVELD_FUZZ)
  if(MSVC)
    message(FATAL_ERROR "TARVELD_SANITIZE and TARVELD_FUZZ need GCC or Clang")
  endif()
  # No recovery: the first report ends the program with a failure, so a test
  # or a fuzzer run cannot pass over it. float-cast-overflow is part of
  # Clang's undefined group but not of GCC's.
  set(tarveld_sanitize_flags
      -fsanitize=address,undefined,float-cast-overflow
      -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  add_compile_options(${tarveld_sanitize_flags})
  add_link_options(${tarveld_sanitize_flags})
  # The standard library's own bounds checks, for the tests' containers.
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()

if(TARVELD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TARVELD_FUZZ needs Clang (libFuzzer): configure with "
                        "-DCMAKE_CXX_COMPILER=clang++ or the preset fuzz")
  endif()
  # Coverage feedback for libFuzzer in everything the fuzzers link; only the
  # fuzz targets themselves link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
