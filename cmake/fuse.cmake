# The FUSE tests: a one-file filesystem whose chosen byte ranges fail with
# EIO serves a drawing to the built binary, as a disk with bad sectors would.
# Built only where pkg-config finds libfuse3; the tests skip themselves,
# saying why, where /dev/fuse cannot be used.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(FUSE3 QUIET IMPORTED_TARGET fuse3)
endif()
if(FUSE3_FOUND AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_executable(fuse_drawing tests/fuse_drawing.cc)
  target_link_libraries(fuse_drawing PRIVATE PkgConfig::FUSE3)
  target_compile_options(fuse_drawing PRIVATE ${tarveld_warnings})
  target_sources(tarveld_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuse_test.cc)
  target_compile_definitions(tarveld_tests PRIVATE
    FUSE_DRAWING_BINARY="$<TARGET_FILE:fuse_drawing>")
  add_dependencies(tarveld_tests fuse_drawing)
else()
  message(STATUS "libfuse3 not found through pkg-config: the FUSE tests are not built")
endif()
