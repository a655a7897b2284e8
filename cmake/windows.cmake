enable_language(RC)
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)

# Header-only nlohmann-json from Debian's package, seen through a folder of its
# own so that none of the host's other headers reach the cross compiler.
set(_vemra_json_include ${CMAKE_BINARY_DIR}/cross-include)
file(MAKE_DIRECTORY ${_vemra_json_include})
file(CREATE_LINK /usr/include/nlohmann ${_vemra_json_include}/nlohmann SYMBOLIC)
add_library(vemra_nlohmann_json INTERFACE)
target_include_directories(vemra_nlohmann_json SYSTEM INTERFACE ${_vemra_json_include})
add_library(nlohmann_json::nlohmann_json ALIAS vemra_nlohmann_json)

# GoogleTest built from Debian's source tree for the cross compiler.
if(VEMRA_BUILD_TESTS)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(_target gtest gmock gtest_main)
    if(NOT TARGET GTest::${_target})
      add_library(GTest::${_target} ALIAS ${_target})
    endif()
  endforeach()
endif()

# libsodium for the updater's signature check, cross-built from Debian's source
# by scripts/build-libsodium-mingw.sh once into build/ for every cross build.
set(VEMRA_MINGW_SODIUM_PREFIX ${PROJECT_SOURCE_DIR}/build/libsodium-mingw CACHE PATH
    "Where the cross build's libsodium is installed (built there when missing)")
if(NOT EXISTS ${VEMRA_MINGW_SODIUM_PREFIX}/lib/libsodium.a)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-libsodium-mingw.sh
                          ${VEMRA_MINGW_SODIUM_PREFIX}
                  RESULT_VARIABLE _vemra_sodium_result)
  if(NOT _vemra_sodium_result EQUAL 0)
    message(FATAL_ERROR "libsodium for MinGW-w64 could not be built (scripts/build-libsodium-mingw.sh)")
  endif()
endif()
add_library(vemra_sodium STATIC IMPORTED)
set_target_properties(vemra_sodium PROPERTIES
  IMPORTED_LOCATION ${VEMRA_MINGW_SODIUM_PREFIX}/lib/libsodium.a
  INTERFACE_INCLUDE_DIRECTORIES ${VEMRA_MINGW_SODIUM_PREFIX}/include
  # The static library: its declarations without dllimport.
  INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC)
