# Build-time settings of a release. The defaults are the development values of
# frontend/.env, which point at the local back end of devserver/.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../frontend/.env" _vemra_env_lines REGEX "^VITE_[A-Z_]+=")
foreach(_line IN LISTS _vemra_env_lines)
  string(REGEX MATCH "^VITE_([A-Z_]+)=(.*)$" _ "${_line}")
  set(_vemra_default_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
set(VEMRA_BACKEND_ADDRESS "${_vemra_default_BACKEND_ADDRESS}" CACHE STRING
    "Address of the hosted back-end project (scheme and host, no path)")
set(VEMRA_BACKEND_ANON_KEY "${_vemra_default_BACKEND_ANON_KEY}" CACHE STRING
    "Public anonymous API key of the back end (a JWT for the anon role)")
set(VEMRA_WEB_OFFICE_ADDRESS "${_vemra_default_WEB_OFFICE_ADDRESS}" CACHE STRING
    "Address of the service's web office, opened by the tray menu and the panel footer")
set(VEMRA_UPDATE_PUBKEY "" CACHE STRING
    "Base64 of the minisign public key (two-line text) that update packages are verified against")
file(READ "${CMAKE_CURRENT_LIST_DIR}/../devserver/keys/update-signing.pub.b64" _vemra_dev_pubkey)
string(STRIP "${_vemra_dev_pubkey}" _vemra_dev_pubkey)
if(VEMRA_UPDATE_PUBKEY STREQUAL "")
  set(VEMRA_UPDATE_PUBKEY "${_vemra_dev_pubkey}" CACHE STRING "" FORCE)
endif()

# The program's version; a release build passes its own.
set(VEMRA_VERSION "${PROJECT_VERSION}" CACHE STRING "The version this build reports and updates from")
if(NOT VEMRA_VERSION MATCHES "^(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)$")
  message(FATAL_ERROR "VEMRA_VERSION must read MAJOR.MINOR.PATCH, not \"${VEMRA_VERSION}\"")
endif()
set(VEMRA_VERSION_MAJOR ${CMAKE_MATCH_1})
set(VEMRA_VERSION_MINOR ${CMAKE_MATCH_2})
set(VEMRA_VERSION_PATCH ${CMAKE_MATCH_3})

option(VEMRA_BUILD_TESTS "Build the tests" ON)
option(VEMRA_BUILD_BENCH "Build the benchmarks" OFF)
option(VEMRA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# Test builds only: lets WebKitGTK's WebDriver drive the panel of a program
# started with --automation. A build without it ignores the flag.
option(VEMRA_AUTOMATION "Compile in WebDriver automation of the web view (test builds only)" OFF)

# Test builds only: the updater takes its manifest and packages over plain http
# from this computer (the local back end). Every other build takes HTTPS alone.
option(VEMRA_UPDATE_PLAIN_HTTP_LOOPBACK
       "Let the updater use plain http to this computer (test builds only)" OFF)
if(VEMRA_UPDATE_PLAIN_HTTP_LOOPBACK)
  set(VEMRA_UPDATE_PLAIN_HTTP_LOOPBACK_VALUE true)
else()
  set(VEMRA_UPDATE_PLAIN_HTTP_LOOPBACK_VALUE false)
endif()

# An installed copy's tree of its own, relative to the prefix: one folder per
# version beside the link `current`; PREFIX/bin/vemra-tandem leads through it.
set(VEMRA_PROGRAM_TREE_DIR "lib/vemra-tandem")
# Where an installed copy finds its resources, relative to the executable's folder.
set(VEMRA_RESOURCE_INSTALL_DIR "share/vemra-tandem")
set(VEMRA_RESOURCE_DIR_FROM_BIN "../share/vemra-tandem")
