# The in-memory benchmark of the walks, where Google Benchmark is installed.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARVELD_TESTS)
  add_executable(walks_bench bench/walks_bench.cc tests/fake_host.cc tests/host_codes_posix.cc)
  target_include_directories(walks_bench PRIVATE tests)
  target_link_libraries(walks_bench PRIVATE tarveld_core drawing_builder benchmark::benchmark)
endif()
