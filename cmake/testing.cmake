# Platform sources of a folder: its portable *.cpp and those of linux/ or win32/.
function(vemra_platform_sources out dir)
  if(WIN32)
    set(_platform win32)
  else()
    set(_platform linux)
  endif()
  file(GLOB _sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/${_platform}/*.cpp")
  set(${out} ${_sources} PARENT_SCOPE)
endfunction()

# One test program per folder of test sources (OWN_MAIN: its sources bring
# their own main). Each GoogleTest case is a test
# of its own for ctest, named Suite.Case and listed when ctest runs (under
# Wine for the cross build).
# DESKTOP: the cases use the shared desktop of scripts/with-desktop.sh (its X
# display, window manager, tray host, pointer, focus or screen) and run one at
# a time (resource lock `desktop`), beside cases that need none of it;
# OFF_DESKTOP gives a GoogleTest filter of the suite's cases that need none.
function(vemra_test_suite name)
  cmake_parse_arguments(ARG "OWN_MAIN;DESKTOP" "DIR;OFF_DESKTOP" "LIBS;LABELS;SOURCES;PROPERTIES"
                        ${ARGN})
  set(_sources ${ARG_SOURCES})
  if(ARG_DIR)
    vemra_platform_sources(_found ${ARG_DIR})
    list(APPEND _sources ${_found})
  endif()
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  # `vemra_unit_tests` builds the unit test programs alone (the sanitizer build
  # runs nothing else).
  if("unit" IN_LIST ARG_LABELS)
    if(NOT TARGET vemra_unit_tests)
      add_custom_target(vemra_unit_tests)
    endif()
    add_dependencies(vemra_unit_tests ${name})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vemra_testsupport GTest::gtest GTest::gmock)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  vemra_warnings(${name})
  set(_discovery DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60)
  if(NOT ARG_DESKTOP)
    gtest_discover_tests(${name} ${_discovery} PROPERTIES LABELS "${ARG_LABELS}" ${ARG_PROPERTIES})
    return()
  endif()
  set(_on_desktop "*")
  if(ARG_OFF_DESKTOP)
    gtest_discover_tests(${name} ${_discovery} TEST_FILTER "${ARG_OFF_DESKTOP}"
                         PROPERTIES LABELS "${ARG_LABELS}" ${ARG_PROPERTIES})
    set(_on_desktop "-${ARG_OFF_DESKTOP}")
  endif()
  gtest_discover_tests(${name} ${_discovery} TEST_FILTER "${_on_desktop}"
                       PROPERTIES LABELS "${ARG_LABELS}" RESOURCE_LOCK desktop ${ARG_PROPERTIES})
endfunction()
