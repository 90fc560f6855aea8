# The libFuzzer targets in fuzz/ and their seed writer (TARVELD_FUZZ, in
# cmake/sanitize.cmake). `cmake --build B --target fuzz_seeds` writes the
# seeds to B/fuzz-seeds/<target>; .ci/fuzz.sh shows how the fuzzers are run.
if(TARVELD_FUZZ)
  add_library(fuzz_support STATIC
    tests/fake_host.cc
    tests/host_codes_posix.cc
    tests/reference_scan.cc
    fuzz/literal_walk.cc
    fuzz/reference_costs.cc
    fuzz/run_input.cc
    tests/dxf_files.cc
    tests/dxf_reference_count.cc)
  target_include_directories(fuzz_support PUBLIC tests fuzz)
  target_link_libraries(fuzz_support PUBLIC tarveld_core)
  target_compile_options(fuzz_support PRIVATE ${tarveld_warnings} -Wno-conversion)
  # The literal walk and the fuzzers' own checks only judge a run: coverage of
  # their branches would lead the fuzzer nowhere and slow every input down.
  # The fake host keeps its coverage: it tells which faults were met.
  set_source_files_properties(
    tests/reference_scan.cc fuzz/literal_walk.cc fuzz/reference_costs.cc fuzz/run_fuzzer.cc fuzz/cost_file_fuzzer.cc
    fuzz/dxf_fuzzer.cc fuzz/price_list_fuzzer.cc fuzz/dxf_pieces_fuzzer.cc tests/dxf_files.cc
    tests/dxf_reference_count.cc
    PROPERTIES COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link)

  foreach(fuzzer run_fuzzer cost_file_fuzzer dxf_fuzzer price_list_fuzzer dxf_pieces_fuzzer)
    add_executable(${fuzzer} fuzz/${fuzzer}.cc)
    target_link_libraries(${fuzzer} PRIVATE fuzz_support)
    target_compile_options(${fuzzer} PRIVATE ${tarveld_warnings} -Wno-conversion)
    target_link_options(${fuzzer} PRIVATE -fsanitize=fuzzer)
  endforeach()

  add_executable(write_seeds fuzz/write_seeds.cc)
  target_link_libraries(write_seeds PRIVATE fuzz_support drawing_builder)
  target_compile_options(write_seeds PRIVATE ${tarveld_warnings} -Wno-conversion)
  # The DXF fuzzer's seeds: drawings of the DXF tests' kinds, the real ones
  # of tests/dxf, and those that ezdxf writes where it is installed.
  add_executable(write_dxf_seeds fuzz/write_dxf_seeds.cc)
  target_link_libraries(write_dxf_seeds PRIVATE fuzz_support)
  target_compile_options(write_dxf_seeds PRIVATE ${tarveld_warnings} -Wno-conversion)
  add_custom_target(fuzz_seeds
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/fuzz-seeds ${CMAKE_BINARY_DIR}/dxf-fixtures
    COMMAND write_seeds ${CMAKE_BINARY_DIR}/fuzz-seeds
    COMMAND sh -c "/usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/dxf_fixtures.py ${CMAKE_BINARY_DIR}/dxf-fixtures || true"
    COMMAND write_dxf_seeds ${CMAKE_BINARY_DIR}/fuzz-seeds/dxf ${PROJECT_SOURCE_DIR}/tests/dxf
            ${CMAKE_BINARY_DIR}/dxf-fixtures
    COMMENT "Writing the fuzzers' seeds to fuzz-seeds/")
endif()
