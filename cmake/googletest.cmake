# GoogleTest. Where every part must be built with this project's own flags
# (the sanitizer and fuzzer builds, which must reach GoogleTest too) or for
# another system (a cross build), from Debian's source tree; elsewhere
# Debian's prebuilt library, which saves compiling all of GoogleTest for each
# build. An installed one is taken where no source tree is found, and the
# source tree where no library is installed.
set(TARVELD_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest source tree")
set(tarveld_gtest_prebuilt OFF)
if(NOT TARVELD_SANITIZE AND NOT TARVELD_FUZZ AND NOT CMAKE_CROSSCOMPILING)
  find_package(GTest QUIET)
  if(GTest_FOUND AND TARGET GTest::gtest AND TARGET GTest::gtest_main)
    set(tarveld_gtest_prebuilt ON)
  endif()
endif()
if(NOT tarveld_gtest_prebuilt AND EXISTS "${TARVELD_GTEST_SOURCE}/CMakeLists.txt")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory("${TARVELD_GTEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
  endif()
elseif(NOT tarveld_gtest_prebuilt)
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)
