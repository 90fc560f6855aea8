# nlohmann's JSON library (Debian's nlohmann-json3-dev), header-only, as the
# target nlohmann_json::nlohmann_json.
find_package(nlohmann_json 3.9 QUIET)
if(NOT nlohmann_json_FOUND)
  # A cross build looks only under its own root, and must not put the build
  # machine's /usr/include on its path, where glibc's headers would stand
  # before MinGW's: it takes the library's folder alone, copied into the build.
  find_path(TARVELD_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
            REQUIRED)
  file(COPY "${TARVELD_JSON_INCLUDE}/nlohmann" DESTINATION "${CMAKE_BINARY_DIR}/nlohmann-json")
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_BINARY_DIR}/nlohmann-json")
endif()
