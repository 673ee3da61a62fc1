# The Windows cross-build (included by the top-level CMakeLists.txt when the
# target is Windows; scripts/build-windows.sh runs it with
# cmake/mingw-w64-x86_64.cmake). It builds the part of the library that is
# portable today and the unit tests that cover it, cartivo_windows_tests.exe,
# which scripts/test-windows.sh runs under wine.
#
# Left out of this build:
#   - the sources in CARTIVO_POSIX_ONLY_SOURCES below: the platform layer's
#     POSIX file and what reaches the system through the layer, until the
#     layer's Windows file (support/platform_win.cpp) is written;
#   - libusb (link/usb_absent.cpp stands in: "this build has no USB support
#     (libusb)"), Qt (no window), pugixml (no DAT reader), spdlog (the run
#     log): Debian has no MinGW build of them;
#   - cartivo-cli, the window, the benchmarks, the fuzz targets, the packages.

# The platform layer's POSIX file and the sources that need the layer (files,
# temp files, the work folder, the mapped card image, signals, the log). With
# support/platform_win.cpp this list shrinks to the Linux-only udev rule.
set(CARTIVO_POSIX_ONLY_SOURCES
  adapters/run_log.cpp
  burn/ips.cpp
  install/udev_rule.cpp
  ops/factory_test.cpp
  sim/mapped_file.cpp
  sim/sim_adapter.cpp
  support/atomic_output.cpp
  support/file_util.cpp
  support/log.cpp
  support/space_time.cpp
  support/temp_file.cpp
  support/work_folder.cpp
  support/platform_posix.cpp
)
# Sources that need a library this build does not have.
set(CARTIVO_LIBUSB_SOURCES link/usb_link.cpp link/usb_transport.cpp link/device_watch.cpp)
set(CARTIVO_PUGIXML_SOURCES support/dat_index.cpp)

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
# Debian's MinGW packages: libz-mingw-w64-dev, libgcrypt-mingw-w64-dev (with
# libgpg-error-mingw-w64-dev). Linked statically: the static libraries' own
# dependencies (gpg-error, ws2_32) come from the .pc files' private part.
pkg_check_modules(ZLIB REQUIRED zlib)
pkg_check_modules(GCRYPT REQUIRED libgcrypt)
add_library(cartivo_digest_libs INTERFACE)
target_include_directories(cartivo_digest_libs INTERFACE ${GCRYPT_STATIC_INCLUDE_DIRS} ${ZLIB_STATIC_INCLUDE_DIRS})
target_link_directories(cartivo_digest_libs INTERFACE ${GCRYPT_STATIC_LIBRARY_DIRS} ${ZLIB_STATIC_LIBRARY_DIRS})
target_link_libraries(cartivo_digest_libs INTERFACE ${GCRYPT_STATIC_LIBRARIES} ${ZLIB_STATIC_LIBRARIES})

# The menu program and the embedded resources come from the top-level CMakeLists.txt.

file(GLOB CARTIVO_LIB_SOURCES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
  link/*.cpp card/*.cpp burn/*.cpp ops/*.cpp support/*.cpp install/*.cpp sim/*.cpp adapters/*.cpp)
list(REMOVE_ITEM CARTIVO_LIB_SOURCES
  ${CARTIVO_POSIX_ONLY_SOURCES} ${CARTIVO_LIBUSB_SOURCES} ${CARTIVO_PUGIXML_SOURCES})
add_library(cartivo_core STATIC ${CARTIVO_LIB_SOURCES} ${CMAKE_BINARY_DIR}/generated/resources_data.cpp)
add_dependencies(cartivo_core menu_gb)
target_include_directories(cartivo_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(cartivo_core PUBLIC Threads::Threads cartivo_digest_libs)
target_compile_definitions(cartivo_core PRIVATE
  CARTIVO_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  CARTIVO_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  CARTIVO_VERSION_RELEASE=${PROJECT_VERSION_PATCH}
  CARTIVO_VERSION_BUILD=${PROJECT_VERSION_TWEAK}
  # MinGW's localtime_r (over localtime_s) until the platform layer keeps the time.
  _POSIX_THREAD_SAFE_FUNCTIONS=200112L)
set_target_properties(cartivo_core PROPERTIES OUTPUT_NAME cartivo)

option(CARTIVO_TESTS "Build the tests" ON)
if(NOT CARTIVO_TESTS)
  return()
endif()

# GoogleTest from the sources Debian's googletest package ships, built here for Windows.
set(CARTIVO_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
if(NOT EXISTS ${CARTIVO_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest's sources are not at ${CARTIVO_GTEST_SOURCE} (Debian package googletest).")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
# Warnings of GoogleTest's own sources are not ours to fix.
add_subdirectory(${CARTIVO_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(target gtest gtest_main gmock gmock_main)
  set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS -w)
endforeach()

# The unit tests of the portable part: each file here links against it alone.
set(CARTIVO_WINDOWS_TEST_SOURCES
  tests/support/digests_test.cpp
  tests/windows/usb_absent_test.cpp
  tests/windows/dat_absent_test.cpp
  tests/common/test_files.cpp
  tests/common/rom_builder.cpp
  tests/support/text_util_test.cpp
  tests/support/start_keys_test.cpp
  tests/link/frames_test.cpp
  tests/frames/frame_runs.cpp
  tests/frames/frame_runs_test.cpp
)
add_executable(cartivo_windows_tests ${CARTIVO_WINDOWS_TEST_SOURCES})
target_link_libraries(cartivo_windows_tests PRIVATE cartivo_core GTest::gmock GTest::gtest GTest::gtest_main)
target_include_directories(cartivo_windows_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(cartivo_windows_tests PRIVATE
  CARTIVO_PROJECT_VERSION="${PROJECT_VERSION}"
  _POSIX_THREAD_SAFE_FUNCTIONS=200112L)

enable_testing()
add_test(NAME WindowsUnitTests COMMAND cartivo_windows_tests)
