enable_language(RC)
add_compile_definitions(UNICODE _UNICODE NOMINMAX)

# GoogleTest built from Debian's source tree for the cross compiler.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(_target gtest gmock gtest_main)
  if(NOT TARGET GTest::${_target})
    add_library(GTest::${_target} ALIAS ${_target})
  endif()
endforeach()

add_subdirectory(src/os)

# The executable's resources, compiled once and linked into every program that carries them.
configure_file(context/win32/vemra-tandem.rc.in ${CMAKE_BINARY_DIR}/generated/vemra-tandem.rc @ONLY)
add_library(vemra_windows_resources OBJECT ${CMAKE_BINARY_DIR}/generated/vemra-tandem.rc)

enable_testing()
add_subdirectory(tests/windows)
