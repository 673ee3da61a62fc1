# The Windows cross-build (included by the top-level CMakeLists.txt when the
# target is Windows; scripts/build-windows.sh runs it with
# cmake/mingw-w64-x86_64.cmake). It builds the library with the platform
# layer's Windows file, cartivo-cli.exe, and the unit tests that run without
# Qt or POSIX headers, cartivo_windows_tests.exe; scripts/test-windows.sh runs
# them under wine.
#
# Left out of this build, each with a stand-in that says so at run time:
#   - libusb (link/usb_absent.cpp: "this build has no USB support (libusb)"),
#   - pugixml (support/dat_absent.cpp: "this build has no DAT reader (pugixml)"),
#   - udev: Linux only by nature; install-rules tells what the system needs instead (install/usb_setup.h);
#   - Qt: no window. Debian has no MinGW build of libusb, Qt or pugixml.
# Not built: the window, the benchmarks, the fuzz targets, the packages.

# Sources for Linux and macOS only.
set(CARTIVO_POSIX_ONLY_SOURCES
  install/udev_rule.cpp
  support/platform_posix.cpp
)
# Sources that need a library this build does not have.
set(CARTIVO_LIBUSB_SOURCES link/usb_link.cpp link/usb_transport.cpp link/device_set_watch.cpp)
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

# Header-only libraries from Debian's own packages (libcli11-dev, libspdlog-dev,
# libfmt-dev), each folder copied into the build tree: /usr/include itself is the
# build machine's and must never be searched by the MinGW compiler.
set(CARTIVO_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
foreach(folder CLI spdlog fmt)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing (Debian packages libcli11-dev, libspdlog-dev, libfmt-dev).")
  endif()
  file(COPY /usr/include/${folder} DESTINATION ${CARTIVO_HOST_HEADERS})
endforeach()
add_library(cartivo_header_libs INTERFACE)
target_include_directories(cartivo_header_libs SYSTEM INTERFACE ${CARTIVO_HOST_HEADERS})
# spdlog and fmt compiled into whoever includes them.
target_compile_definitions(cartivo_header_libs INTERFACE SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)

# The menu program and the embedded resources come from the top-level CMakeLists.txt.

file(GLOB CARTIVO_LIB_SOURCES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
  link/*.cpp card/*.cpp burn/*.cpp ops/*.cpp support/*.cpp install/*.cpp sim/*.cpp adapters/*.cpp)
list(REMOVE_ITEM CARTIVO_LIB_SOURCES
  ${CARTIVO_POSIX_ONLY_SOURCES} ${CARTIVO_LIBUSB_SOURCES} ${CARTIVO_PUGIXML_SOURCES})
add_library(cartivo_core STATIC ${CARTIVO_LIB_SOURCES} ${CMAKE_BINARY_DIR}/generated/resources_data.cpp)
add_dependencies(cartivo_core menu_gb)
target_include_directories(cartivo_core PUBLIC ${CMAKE_SOURCE_DIR})
# The platform layer's Windows file: the system's random source, token and shell functions.
target_link_libraries(cartivo_core PUBLIC Threads::Threads cartivo_digest_libs bcrypt advapi32 shell32)
target_link_libraries(cartivo_core PRIVATE cartivo_header_libs)
target_compile_definitions(cartivo_core PRIVATE
  CARTIVO_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  CARTIVO_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  CARTIVO_VERSION_RELEASE=${PROJECT_VERSION_PATCH}
  CARTIVO_VERSION_BUILD=${PROJECT_VERSION_TWEAK})
set_target_properties(cartivo_core PROPERTIES OUTPUT_NAME cartivo)

# cartivo-cli.exe, with a manifest: the UTF-8 code page and paths past MAX_PATH.
enable_language(RC)
file(GLOB CARTIVO_CLI_SOURCES CONFIGURE_DEPENDS cli/*.cpp)
add_executable(cartivo-cli ${CARTIVO_CLI_SOURCES} cli/windows/cartivo-cli.rc)
target_link_libraries(cartivo-cli PRIVATE cartivo_core cartivo_header_libs)
set_source_files_properties(cli/windows/cartivo-cli.rc PROPERTIES
  OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/cli/windows/cartivo-cli.manifest)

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

# The library's unit tests that run without Qt and without driving processes
# (those use POSIX calls): the platform layer, files, temp files, atomic output,
# the simulated adapter and the engines over it. Each file here links against the
# library alone.
set(CARTIVO_WINDOWS_TEST_SOURCES
  tests/common/test_files.cpp
  tests/common/rom_builder.cpp
  tests/common/menu_bytes.cpp
  tests/common/json_check.cpp
  tests/windows/usb_absent_test.cpp
  tests/windows/dat_absent_test.cpp
  tests/support/platform_test.cpp
  tests/support/atomic_output_test.cpp
  tests/support/digests_test.cpp
  tests/support/text_util_test.cpp
  tests/support/start_keys_test.cpp
  tests/support/file_util_test.cpp
  tests/support/link_errors_test.cpp
  tests/support/log_test.cpp
  tests/support/resources_test.cpp
  tests/support/space_time_test.cpp
  tests/support/status_text_test.cpp
  tests/link/frames_test.cpp
  tests/link/port_test_test.cpp
  tests/link/session_test.cpp
  tests/frames/frame_runs.cpp
  tests/frames/frame_runs_test.cpp
  tests/sim/sim_adapter_test.cpp
  tests/card/identify_test.cpp
  tests/card/listing_test.cpp
  tests/card/reconnect_opener_test.cpp
  tests/card/rom_header_test.cpp
  tests/burn/header_check_test.cpp
  tests/ops/chip_ops_test.cpp
  tests/ops/engine_test.cpp
  tests/ops/erased_frames_test.cpp
  tests/ops/factory_test_test.cpp
  tests/ops/flows_test.cpp
  tests/ops/typed_outcome_test.cpp
  tests/ops/write_order_test.cpp
  tests/ops/write_outcome_test.cpp
)
add_executable(cartivo_windows_tests ${CARTIVO_WINDOWS_TEST_SOURCES})
target_link_libraries(cartivo_windows_tests PRIVATE cartivo_core GTest::gmock GTest::gtest GTest::gtest_main)
target_include_directories(cartivo_windows_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(cartivo_windows_tests PRIVATE
  CARTIVO_PROJECT_VERSION="${PROJECT_VERSION}")

enable_testing()
add_test(NAME WindowsUnitTests COMMAND cartivo_windows_tests)
